# Writes a manual page from its template in docs/man (cmake -P): the
# version of this build for @VERSION@ and, for a program with an option
# table, that table's own OPTIONS section (PROGRAM --man-options) for
# @OPTIONS@, so that the page lists exactly the options the program takes.
# Inputs: TEMPLATE, OUTPUT (the .gz), VERSION_FILE, PROGRAM (may be empty).
file(READ ${TEMPLATE} page)
file(READ ${VERSION_FILE} version)
string(STRIP "${version}" version)
string(REPLACE "@VERSION@" "${version}" page "${page}")
if(PROGRAM)
  execute_process(COMMAND ${PROGRAM} --man-options OUTPUT_VARIABLE options
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR options STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} --man-options: ${status}")
  endif()
  string(REPLACE "@OPTIONS@" "${options}" page "${page}")
endif()
string(REGEX REPLACE "\\.gz$" "" plain ${OUTPUT})
file(WRITE ${plain} "${page}")
# Compressed as Debian wants it: gzip -9 without a time stamp.
execute_process(COMMAND gzip -9nc ${plain} OUTPUT_FILE ${OUTPUT} COMMAND_ERROR_IS_FATAL ANY)
