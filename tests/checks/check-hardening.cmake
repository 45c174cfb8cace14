# Checks the hardening of a dynamically linked ELF program.
#
#   cmake -DREADELF=... -DFILE=... -DFORTIFY=ON|OFF [-DHARDENING_CHECK=...]
#         [-DHARDENING=ON|OFF] -P check-hardening.cmake
#
# From its headers, dynamic section and symbols, read by readelf: a
# position-independent executable, relocations read-only after start-up
# (GNU_RELRO), all of them bound at start (BIND_NOW), and, where FORTIFY is
# on (an optimised build), calls to the C library's fortified functions.
# Where HARDENING_CHECK is given, Debian's hardening-check must say yes to
# the same four. HARDENING, the build's HOJE_HARDENING, says where the
# hardening was to come from, for the failure's message.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)

set(from "")
if(DEFINED HARDENING AND NOT HARDENING)
  set(from " (HOJE_HARDENING is off: the build's flags were to harden it)")
endif()

run("${READELF}" --file-header --program-headers --dynamic --dyn-syms -W "${FILE}")
set(required
  "position-independent executable" "Type:[ \t]+DYN[ \t]"
  "position-independent executable" "FLAGS_1\\)[^\n]*[ \t]PIE"
  "read-only relocations" "[ \t]GNU_RELRO[ \t]"
  "immediate binding" "FLAGS_1\\)[^\n]*[ \t]NOW")
if(FORTIFY)
  list(APPEND required "fortified functions" "UND __[a-z]+_chk@")
endif()
while(required)
  list(POP_FRONT required what re)
  if(NOT out MATCHES "${re}")
    message(FATAL_ERROR "${FILE}: no ${what}${from}: nothing in readelf's output matches '${re}'\n${out}")
  endif()
endwhile()

if(HARDENING_CHECK AND EXISTS "${HARDENING_CHECK}")
  # It exits 1 for the answers that stay no on this system (stack
  # protection of a program with no array on its stack, control-flow
  # marking that the C start files lack): read its answers instead.
  execute_process(COMMAND "${HARDENING_CHECK}" "${FILE}" OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(answers "Position Independent Executable" "Read-only relocations" "Immediate binding")
  if(FORTIFY)
    list(APPEND answers "Fortify Source functions")
  endif()
  foreach(answer IN LISTS answers)
    if(NOT out MATCHES "\n ${answer}: yes")
      message(FATAL_ERROR "hardening-check ${FILE}: not yes for ${answer}${from}\n${out}")
    endif()
  endforeach()
endif()
message(STATUS "${FILE}: hardened")
