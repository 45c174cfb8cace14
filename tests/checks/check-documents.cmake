# Checks that the documents that ship with the program say what it does
# and what LICENSE says: the manual page's text, diagnostic and exit
# statuses, against what the program writes and how it exits; the
# copyright file's license, copyright and terms, against LICENSE; and that
# each of the files QUOTING names quotes the text.
#
#   cmake -DPROGRAM=... -DTEXT=... -DMANUAL=... -DCOPYRIGHT=... -DLICENSE=...
#         -DDIR=... [-DQUOTING=file|...] -P check-documents.cmake
#
# TEXT is the text that tests/expected.txt holds; DIR, made anew, holds the
# program's output files.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)

file(READ "${MANUAL}" manual)
file(READ "${LICENSE}" license)
file(READ "${COPYRIGHT}" copyright)

# What the program writes, and how it exits, where it can write and
# where it cannot.
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
execute_process(COMMAND "${PROGRAM}" OUTPUT_FILE "${DIR}/out" ERROR_FILE "${DIR}/err"
  INPUT_FILE /dev/null RESULT_VARIABLE written)
file(READ "${DIR}/out" out)
execute_process(COMMAND "${PROGRAM}" OUTPUT_FILE /dev/full ERROR_VARIABLE diagnostic
  INPUT_FILE /dev/null RESULT_VARIABLE failed)
if(NOT out STREQUAL TEXT OR NOT written STREQUAL "0" OR NOT failed STREQUAL "1")
  message(FATAL_ERROR "${PROGRAM} wrote '${out}' and exited ${written}, and on a full device ${failed}")
endif()

# The manual quotes the text (mdoc's \& keeps "!" from ending a sentence),
# shows it in its example, names the statuses the program exits with, in
# that order, and the start of its diagnostic.
string(REGEX MATCHALL "\n\\.Dq [^\n]*" quoted "${manual}")
string(REGEX REPLACE "\n\\.Dq |\\\\&" "" quoted "${quoted}")
string(REGEX MATCH "\n\\$ hoje; echo\n([^\n]*)\n" _ "${manual}")
set(example "${CMAKE_MATCH_1}")
string(REGEX MATCH "\n\\.Sh EXIT STATUS\n(.*)\n\\.Sh " _ "${manual}")
string(REGEX MATCHALL "\n\\.It [^\n]*" statuses "${CMAKE_MATCH_1}")
string(REPLACE "\n.It " "" statuses "${statuses}")
string(REGEX MATCH "\n\\.Dl ([^\n]*) Ar reason\n" _ "${manual}")
set(prefix "${CMAKE_MATCH_1} ")
string(FIND "${diagnostic}" "${prefix}" at)
if(NOT quoted STREQUAL TEXT OR NOT example STREQUAL TEXT OR NOT statuses STREQUAL "0;1" OR NOT at EQUAL 0)
  message(FATAL_ERROR "${MANUAL} quotes '${quoted}', shows '${example}', names the statuses "
    "[${statuses}] and the diagnostic '${prefix}...': the program writes '${TEXT}', exits [0;1], "
    "and says '${diagnostic}'")
endif()

# The copyright file names LICENSE's license by Debian's name for it,
# copies its copyright line, and holds its terms, a line each, an empty
# line as a lone dot.
set(names "MIT License" Expat)
string(REGEX MATCH "^([^\n]*)\n" _ "${license}")
list(FIND names "${CMAKE_MATCH_1}" found)
if(found LESS 0)
  message(FATAL_ERROR "${LICENSE}: no Debian name is known here for '${CMAKE_MATCH_1}'")
endif()
math(EXPR found "${found} + 1")
list(GET names ${found} name)
string(REGEX MATCH "\nCopyright \\([cC]\\) ([^\n]*)\n\n(.*)" _ "${license}")
set(holders "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n+$" "" terms "${CMAKE_MATCH_2}")
string(REGEX REPLACE "\n(\n|$)" "\n.\\1" terms "${terms}")
string(REPLACE "\n" "\n " terms " ${terms}")
set(expected "Files: *\nCopyright: ${holders}\nLicense: ${name}\n${terms}\n")
string(FIND "${copyright}" "${expected}" at)
if(at LESS 0)
  message(FATAL_ERROR "${COPYRIGHT} does not hold, as LICENSE says:\n${expected}\nIt holds:\n${copyright}")
endif()
# The other documents that say what the program writes quote it.
string(REPLACE "|" ";" quoting "${QUOTING}")
foreach(file IN LISTS quoting)
  file(READ "${file}" text)
  string(FIND "${text}" "${TEXT}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${file} does not quote the text that ${PROGRAM} writes, '${TEXT}'")
  endif()
endforeach()
message(STATUS "${MANUAL}, ${COPYRIGHT} and ${QUOTING} say what ${PROGRAM} and ${LICENSE} say")
