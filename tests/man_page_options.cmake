# The manual page PAGE describes exactly the long options that PROGRAM --help lists: each one in
# the help has an entry under OPTIONS, and OPTIONS names none that the program lacks.
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help exited with ${result}")
endif()
string(REGEX MATCHALL "--[a-z][a-z-]*" in_help "${help}")
list(APPEND in_help --help)  # every program has it, whether its help names it or not
list(REMOVE_DUPLICATES in_help)

file(READ ${PAGE} page)
string(REGEX MATCH "\n\\.SH OPTIONS\n(.*)" _ "${page}")
set(options "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n\\.SH [^\n]*\n.*" "" options "${options}")  # up to the next section
string(REPLACE "\\-" "-" options "${options}")
string(REGEX MATCHALL "--[a-z][a-z-]*" in_page "${options}")
list(REMOVE_DUPLICATES in_page)

set(missing ${in_help})
list(REMOVE_ITEM missing ${in_page})
set(unknown ${in_page})
list(REMOVE_ITEM unknown ${in_help})
if(missing OR unknown OR NOT in_help)
  message(FATAL_ERROR "${PAGE}: options missing from its OPTIONS: '${missing}'; "
                      "options that ${PROGRAM} --help does not list: '${unknown}'")
endif()
