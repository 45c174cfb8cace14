# Starts or stops the wine server that the Windows cases run under.
#
#   cmake -DACTION=start|stop -DWINE=... -DWINESERVER=... [-DWINE32=...]
#         [-DPERSIST=seconds] -P wine-server.cmake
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
# A prefix is ready once it has been set up, and each of its systems runs
# a program of its own: WINE the 64-bit cmd.exe, and WINE32, wine's 32-bit
# loader where the 32-bit cases run, the 32-bit one (a set-up cut short by
# a full disk, or by too few descriptors, can leave the 32-bit system half
# copied and say nothing). One that is not is made anew, once; a start
# whose 64-bit system still fails stops the server, and says why, with the
# last lines of its log (a 32-bit system that still fails is left to fail
# the 32-bit cases, and stops no 64-bit one). The whole start ends within
# 240 s, the same way, before the test's own time runs out; and one that
# cannot begin (too few descriptors, with which wine's set-up hangs) fails
# at once.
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
set(patience 240)
string(TIMESTAMP deadline "%s")
math(EXPR deadline "${deadline} + ${patience}")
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

# fail(WHAT): stops the server, if one runs, and the script, saying WHAT,
# the first line of the log that names a want of the system's (space,
# descriptors, memory), and the last lines of the log.
function(fail what)
  # (The server says what it could not save as it exits.)
  execute_process(COMMAND "${WINESERVER}" -k WORKING_DIRECTORY / OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
  # A set-up still running, called from start(): its session, which the
  # server's -k does not reach where it hangs before wine runs.
  if(DEFINED status AND EXISTS "${status}")
    file(READ "${status}" setup)
    string(STRIP "${setup}" setup)
    if(setup MATCHES "^[0-9]+$")
      execute_process(COMMAND kill -KILL -- -${setup} OUTPUT_QUIET ERROR_QUIET)
    endif()
    file(REMOVE "${status}")
  endif()
  set(tail "")
  if(EXISTS "${log}")
    file(STRINGS "${log}" cause LIMIT_COUNT 1
      REGEX "No space left on device|Too many open files|Cannot allocate memory|Disk quota exceeded")
    if(cause)
      string(APPEND what ": ${cause}")
    endif()
    file(STRINGS "${log}" lines)
    list(LENGTH lines n)
    if(n GREATER 10)
      math(EXPR first "${n} - 10")
      list(SUBLIST lines ${first} 10 lines)
    endif()
    list(JOIN lines "\n  " tail)
  endif()
  message(FATAL_ERROR "${what}; the end of ${log}:\n  ${tail}")
endfunction()
function(check what)
  if(NOT rc EQUAL 0)
    fail("${what}: ${rc}")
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
  # one says Windows 7. The set-up's status is the name of an empty file,
  # which a full disk still lets it make; its session's number is in the
  # file whose name that one extends.
  run_logged(setsid -f sh -c [[echo $$ >"$4"
ulimit -n "$(ulimit -Hn)" 2>/dev/null
"$1" -p"$2" && "$3" wineboot && "$3" winecfg /v win10
: >"$4.$?"]]
    sh "${WINESERVER}" "${PERSIST}" "${WINE}" "${status}")
  check("setsid -f sh -c '${WINESERVER} -p${PERSIST} && ${WINE} wineboot && ${WINE} winecfg /v win10'")
  set(done "")
  while(NOT done)
    string(TIMESTAMP now "%s")
    if(now GREATER deadline)
      fail("${WINE} wineboot had not finished after ${patience} s")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.05)
    file(GLOB done "${status}.*")
  endwhile()
  file(REMOVE ${done} "${status}")
  string(REGEX REPLACE ".*[.]" "" result "${done}")
  set(rc "${result}" PARENT_SCOPE)
endfunction()
# Wine's loader, now and then, cannot start a program at all: it finds the
# address of the shared user data taken (once in some thousand starts, and
# a set-up starts dozens), and says so in the log. A set-up, or a run of
# cmd.exe, that fails so is tried again, twice at most, the set-up in a
# prefix made anew; one that fails otherwise is not.
set(unmapped "failed to map the shared user data")
macro(start_tried)
  foreach(try RANGE 1 3)
    start()
    if(rc EQUAL 0 OR try EQUAL 3)
      break()
    endif()
    file(STRINGS "${log}" was_unmapped REGEX "${unmapped}" LIMIT_COUNT 1)
    if(NOT was_unmapped)
      break()
    endif()
    message(STATUS "wine's set-up could not map the shared user data: trying again, in a prefix made anew")
    stop()
    file(REMOVE_RECURSE "${prefix}")
  endforeach()
endmacro()

# whole(): sets rc to 0 where the prefix's 64-bit system runs its own
# cmd.exe, and says Windows 10, and rc32 to 0 where the 32-bit one does too
# (or is not asked for); each to what is wrong, where not.
function(whole)
  foreach(system rc:${WINE}|cmd rc32:${WINE32}|C:\\windows\\syswow64\\cmd.exe)
    # (A match, not a replace: REGEX REPLACE takes "^" again after each
    # match, and would cut the drive's "C:" too.)
    string(REGEX MATCH "^([^:]*):(.*)$" _ "${system}")
    set(var "${CMAKE_MATCH_1}")
    set(run "${CMAKE_MATCH_2}")
    set(${var} 0 PARENT_SCOPE)
    if(run MATCHES "^[|]")
      continue()
    endif()
    string(REPLACE "|" ";" run "${run}")
    string(TIMESTAMP now "%s")
    math(EXPR left "${deadline} - ${now}")
    if(left LESS 1)
      set(left 1)
    endif()
    foreach(try RANGE 1 3)
      execute_process(COMMAND ${run} /c ver WORKING_DIRECTORY / TIMEOUT ${left}
        OUTPUT_VARIABLE version ERROR_VARIABLE said RESULT_VARIABLE result)
      if(NOT said MATCHES "${unmapped}")
        break()
      endif()
    endforeach()
    if(NOT version MATCHES "Windows 10[.]")
      string(STRIP "${version}${said}" said)
      list(JOIN run " " run)
      set(${var} "${run} /c ver says '${said}' (${result}), not Windows 10" PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

if(ACTION STREQUAL "start")
  # Wine's set-up hangs, saying nothing, with fewer than 256 descriptors
  # (192 fails, 128 hangs), and the server holds some for each program
  # that the cases run at once: with 256, cases run 12 at a time fail,
  # with 1024, 40 pass. The set-up, and so the server, take the hard
  # limit, which the soft one (as low as 128) does not then hold back.
  execute_process(COMMAND sh -c "ulimit -Hn" OUTPUT_VARIABLE files OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(files MATCHES "^[0-9]+$" AND files LESS 1024)
    message(FATAL_ERROR "the Windows cases need 1024 open files or more; the hard limit here (ulimit -Hn) is ${files}")
  endif()
  file(GLOB stale "${prefix}.started-*")
  if(stale)
    file(REMOVE ${stale})
  endif()
  start_tried()
  set(rc32 0)
  if(rc EQUAL 0)
    whole()
  endif()
  if(NOT rc EQUAL 0 OR NOT rc32 EQUAL 0)
    # A prefix left half made by an interrupted set-up: make it anew.
    stop()
    file(REMOVE_RECURSE "${prefix}")
    start_tried()
    check("${WINE} wineboot")
    whole()
    if(NOT rc EQUAL 0)
      fail("the prefix ${prefix}, made anew: ${rc}")
    endif()
    # A 32-bit system that still runs nothing fails the 32-bit cases
    # alone, each saying what wine said: the 64-bit ones run.
    if(NOT rc32 EQUAL 0)
      message(WARNING "the prefix ${prefix}, made anew: ${rc32}")
    endif()
  endif()
  file(TOUCH "${ready}")
elseif(ACTION STREQUAL "stop")
  stop()
else()
  message(FATAL_ERROR "ACTION must be start or stop")
endif()
