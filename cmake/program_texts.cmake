# One file, doc/<program>.txt, gives a program's --help and its manual page (section 1):
# its first line is the one-line description (the page's NAME; --help prints it after the
# program's name), the rest is the text --help prints next and the page's DESCRIPTION.
# The generated headers go to build/generated, which the core's targets see.
set(JOURNAL_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/app_version.h.in ${JOURNAL_GENERATED_DIR}/app_version.h @ONLY)

function(journal_program_texts program symbol)
  set(source ${PROJECT_SOURCE_DIR}/doc/${program}.txt)
  # An edit of the file configures again, so the header and the page follow it.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(FIND "${text}" "\n" end_of_summary)
  if(end_of_summary LESS 1)
    message(FATAL_ERROR "${source}: the first line (the one-line description) is missing")
  endif()
  string(SUBSTRING "${text}" 0 ${end_of_summary} summary)
  math(EXPR body_start "${end_of_summary} + 1")
  string(SUBSTRING "${text}" ${body_start} -1 body)
  string(REGEX REPLACE "^\n+" "" body "${body}")
  string(REGEX REPLACE "\n+$" "" body "${body}")
  if(body MATCHES "\\)journal_help\"")
    message(FATAL_ERROR "${source} holds the header's closing mark")
  endif()

  string(REPLACE "-" "_" header ${program})
  set(JOURNAL_PROGRAM ${program})
  set(JOURNAL_HELP_SYMBOL ${symbol})
  set(JOURNAL_HELP_TEXT "${program} — ${summary}\n\n${body}\n")
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/help_text.h.in ${JOURNAL_GENERATED_DIR}/${header}_help.h @ONLY)

  # troff: a backslash is written \e, a line that begins with a dot or an apostrophe gets
  # \& in front, a hyphen in the name is \-.
  foreach(part summary body)
    string(REPLACE "\\" "\\e" ${part} "${${part}}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" ${part} "${${part}}")
  endforeach()
  string(TOUPPER ${program} JOURNAL_PROGRAM_UPPER)
  string(REPLACE "-" "\\-" JOURNAL_PROGRAM_ESCAPED ${program})
  set(JOURNAL_MAN_SUMMARY "${summary}")
  set(JOURNAL_MAN_BODY "${body}")
  set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/manual_page.1.in ${page} @ONLY)
  # Debian installs manual pages compressed, without a name or time in the gzip header.
  add_custom_command(OUTPUT ${page}.gz
                     COMMAND gzip -9nc ${page} > ${page}.gz
                     DEPENDS ${page} VERBATIM)
  add_custom_target(${program}-manual ALL DEPENDS ${page}.gz)
endfunction()

journal_program_texts(invoice-journal kInvoiceJournalHelp)
journal_program_texts(journal-tool kJournalToolHelp)
