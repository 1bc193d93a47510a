# Runs PROGRAM --version and compares its output with "NAME VERSION" (the project's version).
#   cmake -DPROGRAM=... -DNAME=... -DVERSION=... -P check_version.cmake
execute_process(COMMAND ${PROGRAM} --version OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NAME} --version ended with ${rc}: ${err}")
endif()
if(NOT out STREQUAL "${NAME} ${VERSION}\n")
  message(FATAL_ERROR "${NAME} --version printed '${out}', expected '${NAME} ${VERSION}'")
endif()
