# Runs COMMAND (a ;-list) and checks how it ends and what it writes.
#   STATUS           the exit status, or "running" for a program that must still run after
#                    SECONDS seconds (it is then stopped with TERM and must end on it)
#   STDOUT, STDERR   regular expressions the outputs must match ("^$": nothing)
#   PORTS_FOLDER     XDG_CONFIG_HOME for the run, holding a com1 link that points nowhere, so
#                    that Pelorix opens no device
if(PORTS_FOLDER)
  file(REMOVE_RECURSE ${PORTS_FOLDER})
  file(MAKE_DIRECTORY ${PORTS_FOLDER}/pelorix/ports)
  file(CREATE_LINK /nonexistent/pelorix-test ${PORTS_FOLDER}/pelorix/ports/com1 SYMBOLIC)
  set(ENV{XDG_CONFIG_HOME} ${PORTS_FOLDER})
endif()
# Every run is bounded by coreutils' timeout, which ends the program (TERM, then KILL 5 s later)
# whatever becomes of this script or of the test. execute_process's own TIMEOUT is not enough:
# CMake 3.25 (Debian 12) kills the program at the limit, CMake 3.31 (Debian 13) leaves it running.
set(limit 60)
if(STATUS STREQUAL "running")
  set(limit ${SECONDS})
endif()
execute_process(COMMAND timeout --kill-after=5 ${limit} ${COMMAND}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
# 124: still running at the limit, and ended by TERM; 137: it needed KILL.
if(result EQUAL 137)
  message(FATAL_ERROR "${COMMAND} ran ${limit} s and did not end on TERM:\n${err}")
elseif(STATUS STREQUAL "running")
  if(NOT result EQUAL 124)
    message(FATAL_ERROR "${COMMAND} ended (${result}) within ${SECONDS} s:\n${err}")
  endif()
elseif(result EQUAL 124)
  message(FATAL_ERROR "${COMMAND} was still running after ${limit} s:\n${out}${err}")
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
