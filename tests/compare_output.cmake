# Runs COMMAND (a ;-list) and compares its standard output with the file EXPECTED, its exit
# status with STATUS (0 if not given) and, if ERROR is given, its standard error with that regular
# expression. Lines of EXPECTED that start with "#" are its header (where the output came from)
# and are not compared.
if(NOT DEFINED STATUS)
  set(STATUS 0)
endif()
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE actual ERROR_VARIABLE error
                RESULT_VARIABLE result)
if(NOT result EQUAL STATUS)
  message(FATAL_ERROR "${COMMAND} exited with ${result}, expected ${STATUS}; standard error:\n${error}")
endif()
if(ERROR AND NOT error MATCHES "${ERROR}")
  message(FATAL_ERROR "standard error does not match \"${ERROR}\":\n${error}")
endif()
file(READ ${EXPECTED} expected)
string(REGEX REPLACE "^(#[^\n]*\n)+" "" expected "${expected}")
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "output differs from ${EXPECTED}:\n--- expected\n${expected}--- actual\n${actual}")
endif()
