# Runs COMMAND (a ;-list) and compares its standard output with the file EXPECTED. Lines of
# EXPECTED that start with "#" are its header (where the output came from) and are not compared.
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE actual RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${COMMAND} exited with ${result}")
endif()
file(READ ${EXPECTED} expected)
string(REGEX REPLACE "^(#[^\n]*\n)+" "" expected "${expected}")
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "output differs from ${EXPECTED}:\n--- expected\n${expected}--- actual\n${actual}")
endif()
