# Checks what hoje.exe asks of the DLLs it loads once main has begun, as
# wine's relay trace shows each call: only the names that ALLOW lists.
#
#   cmake -DFILE=... -DNM=... -DOBJDUMP=... -DDIR=... -DTEXT=... -DALLOW=name,...
#         -DSEEN=name,... [-DEXIT=name,...] -DWINE=a|b|... -P check-windows-calls.cmake
#
# FILE, with its symbols, runs once under WINE ("|" between its words),
# which turns wine's relay channel on, in DIR, made anew, and must write TEXT.
# From main's first call on, every call whose return address is in the
# program's image (from its base, as OBJDUMP reads its header, to its end)
# must be to a name ALLOW lists: main's own calls, and those of any other
# function of the program's that main or the exit runs; only the start-up
# code may call, once main has returned, a name EXIT lists (its exit).
# Each name SEEN lists must be among main's calls (from main's symbol to
# the next one, as NM lists them), so that a trace that shows nothing
# passes for none. (The relay channel does not show calls to functions of
# variable arguments, printf's.) Wine's server must be running already:
# its services, traced too, would make the trace a hundred times as long.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)

run("${NM}" -n "${FILE}")
if(NOT out MATCHES "\n([0-9a-f]+) T _?main\n([0-9a-f]+) ")
  message(FATAL_ERROR "${FILE}: nm finds no main, or nothing after it:\n${out}")
endif()
# (As numbers: CMake compares decimal integers of 64 bits.)
math(EXPR from "0x${CMAKE_MATCH_1}")
math(EXPR to "0x${CMAKE_MATCH_2}")
run("${OBJDUMP}" -p "${FILE}")
if(NOT out MATCHES "\nImageBase[ \t]+([0-9a-fA-F]+)\n" )
  message(FATAL_ERROR "${FILE}: objdump names no ImageBase:\n${out}")
endif()
math(EXPR base "0x${CMAKE_MATCH_1}")
if(NOT out MATCHES "\nSizeOfImage[ \t]+([0-9a-fA-F]+)\n" )
  message(FATAL_ERROR "${FILE}: objdump names no SizeOfImage:\n${out}")
endif()
math(EXPR end "${base} + 0x${CMAKE_MATCH_1}")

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
string(REPLACE "," ";" exit "${EXIT}")
set(made "")
set(begun "")
foreach(call IN LISTS calls)
  string(REGEX MATCH ":Call ([A-Za-z0-9_]+\\.[A-Za-z0-9_]+)\\(.* ret=([0-9a-f]+)$" _ "${call}")
  set(name "${CMAKE_MATCH_1}")
  math(EXPR at "0x${CMAKE_MATCH_2}")
  string(REGEX REPLACE "^[^.]+\\." "" function "${name}")
  set(in_main "")
  if(NOT at LESS from AND at LESS to)
    set(in_main yes)
    set(begun yes)
    list(APPEND made "${function}")
  endif()
  if(NOT begun OR at LESS base OR NOT at LESS end)
    continue()
  endif()
  if(NOT function IN_LIST allow AND (in_main OR NOT function IN_LIST exit))
    message(FATAL_ERROR "${FILE}: once main has begun, the program calls ${name}, which is not among [${ALLOW}]:\n${call}")
  endif()
endforeach()
string(REPLACE "," ";" seen "${SEEN}")
foreach(function IN LISTS seen)
  if(NOT function IN_LIST made)
    message(FATAL_ERROR "${FILE}: the trace shows main calling [${made}], not ${function}; see ${DIR}/trace")
  endif()
endforeach()
message(STATUS "${FILE}: main calls ${made}; the program calls nothing else once main has begun but its exit")
