# Runs COMMAND (a ;-list) and checks how it ends and what it writes.
#   STATUS           the exit status, or "running" for a program that must still run after
#                    SECONDS seconds (it is then stopped)
#   STDOUT, STDERR   regular expressions the outputs must match ("^$": nothing)
#   PORTS_FOLDER     XDG_CONFIG_HOME for the run, holding a com1 link that points nowhere, so
#                    that Pelorix opens no device
if(PORTS_FOLDER)
  file(REMOVE_RECURSE ${PORTS_FOLDER})
  file(MAKE_DIRECTORY ${PORTS_FOLDER}/pelorix/ports)
  file(CREATE_LINK /nonexistent/pelorix-test ${PORTS_FOLDER}/pelorix/ports/com1 SYMBOLIC)
  set(ENV{XDG_CONFIG_HOME} ${PORTS_FOLDER})
endif()
set(run ${COMMAND})
if(STATUS STREQUAL "running")
  # coreutils' timeout ends the program (TERM, then KILL 5 s later) whatever becomes of this
  # script. execute_process's own TIMEOUT must not: CMAKE_TIMEOUT_LEAVES_IT
  set(run timeout --kill-after=5 ${SECONDS} ${COMMAND})
endif()
execute_process(COMMAND ${run} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(STATUS STREQUAL "running")
  # 124: still running after SECONDS, and ended by TERM; 137: it needed KILL.
  if(result EQUAL 137)
    message(FATAL_ERROR "${COMMAND} did not end on TERM:\n${err}")
  elseif(NOT result EQUAL 124)
    message(FATAL_ERROR "${COMMAND} ended (${result}) within ${SECONDS} s:\n${err}")
  endif()
elseif(NOT result STREQUAL STATUS)
  message(FATAL_ERROR "${COMMAND} exited with ${result}, not ${STATUS}:\n${out}${err}")
endif()
foreach(stream STDOUT STDERR)
  string(TOLOWER ${stream} name)
  string(SUBSTRING ${name} 3 -1 name)
  if(DEFINED ${stream} AND NOT ${name} MATCHES "${${stream}}")
    message(FATAL_ERROR "standard ${name} of ${COMMAND} does not match '${${stream}}':\n${${name}}")
  endif()
endforeach()
