# Checks that a static program is mapped in the fewest segments that an
# ELF program can be: its code, with its headers and read-only data, and
# its data, beside a stack that does not execute; no interpreter, no
# dynamic section, no RELRO segment, which a static start never protects.
#
#   cmake -DREADELF=... -DFILE=... -P check-segments.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)

run("${READELF}" -lW "${FILE}")
string(REGEX MATCHALL "\n  [A-Z_]+ +0x[0-9a-f]+ 0x[0-9a-f]+ 0x[0-9a-f]+ 0x[0-9a-f]+ 0x[0-9a-f]+ [RWE ]+ 0x[0-9a-f]+"
  lines "${out}")
set(found "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^\n  ([A-Z_]+) .* 0x[0-9a-f]+ ([RWE ]+) 0x[0-9a-f]+$" "\\1 \\2" segment "${line}")
  string(STRIP "${segment}" segment)
  list(APPEND found "${segment}")
endforeach()
# (What lies in the code's segment and maps nothing of its own may be
# named too: ARM's index of unwinding tables, EXIDX (ARM_EXIDX to newer
# binutils), and the notes that a toolchain adds, NOTE and GNU_PROPERTY.)
list(REMOVE_ITEM found "EXIDX R" "ARM_EXIDX R" "NOTE R" "GNU_PROPERTY R")
set(expected "LOAD R E" "LOAD RW" "GNU_STACK RW")
if(NOT found STREQUAL expected)
  list(JOIN found ", " found)
  list(JOIN expected ", " expected)
  message(FATAL_ERROR "${FILE}: its program headers are [${found}], not [${expected}]:\n${out}")
endif()
message(STATUS "${FILE}: two segments and a stack, as at the floor")
