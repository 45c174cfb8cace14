# Starts or stops the wine server that the Windows cases run under.
#
#   cmake -DACTION=start|stop -DWINE=... -DWINESERVER=... [-DPERSIST=seconds]
#         -P wine-server.cmake
#
# WINEPREFIX and the other WINE* settings come from the environment; only
# the server of that prefix is started or stopped.
#
# start replaces any server still running for the prefix (one left by a run
# that was cut short, say), and starts one that exits by itself PERSIST
# seconds (default 20) after its last client has gone, so that it cannot
# outlive a run that never gets to stop it for long. stop ends it at once.
#
# The server, and the services that the first wine process of a prefix
# starts, live on after that process and keep its standard streams open.
# Starting them here, with their streams on a log file, keeps them from
# holding a pipe that a case (or CTest) waits on.

set(prefix "$ENV{WINEPREFIX}")
if(prefix STREQUAL "")
  message(FATAL_ERROR "WINEPREFIX is not set")
endif()
if(NOT DEFINED PERSIST)
  set(PERSIST 20)
endif()
set(log "${prefix}.log")

# Runs a command with its streams on the log; sets rc in the caller.
function(run)
  execute_process(COMMAND ${ARGN}
    INPUT_FILE /dev/null OUTPUT_FILE "${log}" ERROR_FILE "${log}"
    TIMEOUT 300 RESULT_VARIABLE result)
  set(rc "${result}" PARENT_SCOPE)
endfunction()

function(check what)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: ${rc}; see ${log}")
  endif()
endfunction()

# wineserver -k waits for the server to exit; it fails with 1 when there is
# none.
function(stop)
  run("${WINESERVER}" -k)
  if(NOT rc MATCHES "^[01]$")
    check("${WINESERVER} -k")
  endif()
endfunction()

# Starts the server, then sets the prefix up on first use and starts its
# services.
function(start)
  stop()
  file(MAKE_DIRECTORY "${prefix}")
  run("${WINESERVER}" -p${PERSIST})
  check("${WINESERVER} -p${PERSIST}")
  run("${WINE}" wineboot)
  set(rc "${rc}" PARENT_SCOPE)
endfunction()

if(ACTION STREQUAL "start")
  start()
  if(NOT rc EQUAL 0)
    # A prefix left half made by an interrupted set-up: make it anew.
    stop()
    file(REMOVE_RECURSE "${prefix}")
    start()
    check("${WINE} wineboot")
  endif()
elseif(ACTION STREQUAL "stop")
  stop()
else()
  message(FATAL_ERROR "ACTION must be start or stop")
endif()
