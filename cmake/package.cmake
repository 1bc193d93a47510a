# What `ninja install` and the Debian package put where, and the package itself:
# `cpack` in a build folder configured with -DCMAKE_INSTALL_PREFIX=/usr writes
# invoice-journal_<version>_<arch>.deb (scripts/package.sh does all of it).
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/invoice-journal)

install(TARGETS invoice-journal journal-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${packaging}/invoice-journal.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/man/invoice-journal.1.gz ${PROJECT_BINARY_DIR}/man/journal-tool.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging}/copyright DESTINATION ${doc_dir})

# The package's changelog names the version of its newest entry: it must be this one.
file(STRINGS ${packaging}/changelog changelog_head LIMIT_COUNT 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging}/changelog)
if(NOT changelog_head MATCHES "^invoice-journal \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not for version ${PROJECT_VERSION}; add one")
endif()
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
                   COMMAND gzip -9nc ${packaging}/changelog > ${PROJECT_BINARY_DIR}/changelog.gz
                   DEPENDS ${packaging}/changelog VERBATIM)
add_custom_target(package-changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${doc_dir})

# The icon: the SVG as drawn, and PNGs in the sizes desktops look for, rendered from it
# with rsvg-convert (librsvg2-bin). A build without it installs the SVG alone; the
# package's build (JOURNAL_PACKAGE) requires it.
install(FILES ${packaging}/icons/invoice-journal.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
if(JOURNAL_PACKAGE)
  find_program(RSVG_CONVERT rsvg-convert REQUIRED)
else()
  find_program(RSVG_CONVERT rsvg-convert)
endif()
if(RSVG_CONVERT)
  set(icon_files)
  foreach(size 16 22 24 32 48 64 128 256)
    set(png ${PROJECT_BINARY_DIR}/icons/${size}x${size}/invoice-journal.png)
    add_custom_command(OUTPUT ${png}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}x${size}
                       COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${packaging}/icons/invoice-journal.svg
                       DEPENDS ${packaging}/icons/invoice-journal.svg VERBATIM)
    list(APPEND icon_files ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(icons ALL DEPENDS ${icon_files})
else()
  message(STATUS "rsvg-convert not found: the PNG icons are not rendered")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME invoice-journal)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(JOURNAL_PACKAGE_MAINTAINER "Seed 4e1ff12e maintainers <maintainers@users.noreply.c-seed-4e1ff12e.example>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${JOURNAL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${JOURNAL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "журнал выставленных счетов-фактур")
# The synopsis is the summary above; this is the long description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Настольная программа бухгалтерского учета с данными в таблицах xBase:
счета-фактуры с товарами, НДС и итогом прописью, печать бланков в форме по
дате счета-фактуры, журнал учета за период, книга продаж, справочники
поставщиков, покупателей, товаров и дополнений, вход по паролю, архивирование
и переиндексация базы в рабочей папке.
.
Пакет содержит программу invoice-journal (пункт меню «Журнал счетов-фактур»)
и программу командной строки journal-tool для проверки, выгрузки, печати и
обслуживания базы данных.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries' packages come from dpkg-shlibdeps; the forms load the DejaVu Sans
# Condensed files (fonts-dejavu-extra) and the standard buttons read in Russian from Qt's
# translations, which no library names.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-dejavu-extra, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
