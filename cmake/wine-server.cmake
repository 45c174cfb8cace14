# Starts or stops the wine server that the Windows cases run under.
#
#   cmake -DACTION=start|stop -DWINE=... -DWINESERVER=... -P wine-server.cmake
#
# WINEPREFIX and the other WINE* settings come from the environment.
#
# The server, and the services that the first wine process of a prefix
# starts, live on after that process and keep its standard streams open.
# Starting them here, with their streams on a log file, keeps them from
# holding a pipe that a case (or CTest) waits on.

set(prefix "$ENV{WINEPREFIX}")
if(prefix STREQUAL "")
  message(FATAL_ERROR "WINEPREFIX is not set")
endif()
set(log "${prefix}.log")

function(run)
  execute_process(COMMAND ${ARGN}
    INPUT_FILE /dev/null OUTPUT_FILE "${log}" ERROR_FILE "${log}"
    TIMEOUT 300 RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command}: ${rc}; see ${log}")
  endif()
endfunction()

if(ACTION STREQUAL "start")
  file(MAKE_DIRECTORY "${prefix}")
  run("${WINESERVER}" -p)
  # Sets the prefix up on first use, and starts its services.
  run("${WINE}" wineboot)
elseif(ACTION STREQUAL "stop")
  run("${WINESERVER}" -k)
else()
  message(FATAL_ERROR "ACTION must be start or stop")
endif()
