# Checks what main, in hoje.exe, asks of the DLLs it loads, as wine's relay
# trace shows each call: only the names that ALLOW lists.
#
#   cmake -DFILE=... -DNM=... -DDIR=... -DTEXT=... -DALLOW=name,... -DSEEN=name,...
#         -DWINE=a|b|... -P check-windows-calls.cmake
#
# FILE, with its symbols, runs once under WINE ("|" between its words),
# which turns wine's relay channel on, in DIR, made anew, and must write TEXT; every
# call whose return address is in main (from its symbol to the next one,
# as NM lists them) must be to a name ALLOW lists, and each name SEEN
# lists must be among them, so that a trace that shows nothing passes for
# none. (The relay channel does not show calls to functions of variable
# arguments, printf's.) Wine's server must be running already: its
# services, traced too, would make the trace a hundred times as long.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)

run("${NM}" -n "${FILE}")
if(NOT out MATCHES "\n([0-9a-f]+) T _?main\n([0-9a-f]+) ")
  message(FATAL_ERROR "${FILE}: nm finds no main, or nothing after it:\n${out}")
endif()
# (As numbers: CMake compares decimal integers of 64 bits.)
math(EXPR from "0x${CMAKE_MATCH_1}")
math(EXPR to "0x${CMAKE_MATCH_2}")

file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
string(REPLACE "|" ";" wine "${WINE}")
execute_process(COMMAND ${wine} "${FILE}"
  WORKING_DIRECTORY "${DIR}" INPUT_FILE /dev/null OUTPUT_FILE "${DIR}/out" ERROR_FILE "${DIR}/trace"
  RESULT_VARIABLE status TIMEOUT 120)
file(READ "${DIR}/out" written)
if(NOT status EQUAL 0 OR NOT written STREQUAL TEXT)
  message(FATAL_ERROR "${FILE}, traced, wrote '${written}' and exited ${status}; see ${DIR}/trace")
endif()

# "0024:Call msvcrt.setvbuf(...) ret=1400027b2", a thread's number first.
file(STRINGS "${DIR}/trace" calls REGEX "^[0-9a-f]+:Call [A-Za-z0-9_]+\\.[A-Za-z0-9_]+\\(.* ret=[0-9a-f]+$")
string(REPLACE "," ";" allow "${ALLOW}")
set(made "")
foreach(call IN LISTS calls)
  string(REGEX MATCH ":Call ([A-Za-z0-9_]+\\.[A-Za-z0-9_]+)\\(.* ret=([0-9a-f]+)$" _ "${call}")
  set(name "${CMAKE_MATCH_1}")
  math(EXPR at "0x${CMAKE_MATCH_2}")
  if(at LESS from OR NOT at LESS to)
    continue()
  endif()
  string(REGEX REPLACE "^[^.]+\\." "" function "${name}")
  if(NOT function IN_LIST allow)
    message(FATAL_ERROR "${FILE}: main calls ${name}, which is not among [${ALLOW}]:\n${call}")
  endif()
  list(APPEND made "${function}")
endforeach()
string(REPLACE "," ";" seen "${SEEN}")
foreach(function IN LISTS seen)
  if(NOT function IN_LIST made)
    message(FATAL_ERROR "${FILE}: the trace shows main calling [${made}], not ${function}; see ${DIR}/trace")
  endif()
endforeach()
message(STATUS "${FILE}: main calls ${made}, as allowed")
