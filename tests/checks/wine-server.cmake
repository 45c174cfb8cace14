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
# outlive a run that never gets to stop it for long. A server that no
# client ever reached would never exit: the server and its first client
# are started together, apart from this script, so that the client runs
# even where this script is ended between the two. stop ends the server at
# once.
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
# Made once a start has succeeded, and removed before one begins: a prefix
# without it is half made, or not made yet (wine-run.sh).
set(ready "${prefix}/.hoje-ready")

# Runs a command with its streams on the log `log` (the start's, or the
# stop's, so that a stop after a failed start keeps the start's words);
# sets rc in the caller. Wine runs from the root folder: it cannot start in
# a working folder whose path is longer than MAX_PATH.
function(run_logged)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY /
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
  set(log "${prefix}-stop.log")
  run_logged("${WINESERVER}" -k)
  if(NOT rc MATCHES "^[01]$")
    check("${WINESERVER} -k")
  endif()
endfunction()

# Starts the server, then sets the prefix up on first use and starts its
# services, in a session of their own; sets rc to the status of the two.
function(start)
  stop()
  file(REMOVE "${ready}")
  file(MAKE_DIRECTORY "${prefix}" "$ENV{HOME}")
  string(RANDOM LENGTH 12 id)
  set(status "${prefix}.started-${id}")
  # (Lines, not semicolons, which would split the list of words.)
  # The prefix says it is Windows 10, which the program is for: a new
  # one says Windows 7.
  run_logged(setsid -f sh -c [["$1" -p"$2" && "$3" wineboot && "$3" winecfg /v win10
echo $? >"$4.part" && mv "$4.part" "$4"]]
    sh "${WINESERVER}" "${PERSIST}" "${WINE}" "${status}")
  check("setsid -f sh -c '${WINESERVER} -p${PERSIST} && ${WINE} wineboot && ${WINE} winecfg /v win10'")
  string(TIMESTAMP until "%s")
  math(EXPR until "${until} + 300")
  while(NOT EXISTS "${status}")
    string(TIMESTAMP now "%s")
    if(now GREATER until)
      message(FATAL_ERROR "${WINE} wineboot took more than 300 s; see ${log}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.05)
  endwhile()
  file(STRINGS "${status}" result LIMIT_COUNT 1)
  file(REMOVE "${status}")
  set(rc "${result}" PARENT_SCOPE)
endfunction()

if(ACTION STREQUAL "start")
  file(GLOB stale "${prefix}.started-*")
  if(stale)
    file(REMOVE ${stale})
  endif()
  start()
  if(NOT rc EQUAL 0)
    # A prefix left half made by an interrupted set-up: make it anew.
    stop()
    file(REMOVE_RECURSE "${prefix}")
    start()
    check("${WINE} wineboot")
  endif()
  execute_process(COMMAND "${WINE}" cmd /c ver OUTPUT_VARIABLE version ERROR_QUIET WORKING_DIRECTORY /)
  if(NOT version MATCHES "Windows 10\\.")
    message(FATAL_ERROR "${WINE}: the prefix ${prefix} is not Windows 10: ${version}")
  endif()
  file(TOUCH "${ready}")
elseif(ACTION STREQUAL "stop")
  stop()
else()
  message(FATAL_ERROR "ACTION must be start or stop")
endif()
