# Checks that the documents that ship with the program say what it does
# and what LICENSE says: the manual page's text, diagnostic, exit statuses
# and the streams they go to, against what the program writes, where, and
# how it exits, and its date against the changelog's newest entry; the
# copyright file's license, copyright and terms, against LICENSE, and
# LICENSE's terms against the license's own; and that each of the files
# QUOTING names quotes the text, and has a download checked by SHA-256,
# the hash of the release's SHA256SUMS, wherever it names a hash.
#
#   cmake -DPROGRAM=... -DTEXT=... -DMANUAL=... -DCHANGELOG=... -DCOPYRIGHT=...
#         -DLICENSE=... -DDIR=... [-DQUOTING=file|...] -P check-documents.cmake
#
# TEXT is the text that tests/expected.txt holds; DIR, made anew, holds the
# program's output files.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)

# Each document that says otherwise is named, all of them at the end, so
# that a change of the text shows every place to change at once.
set(problems "")
macro(problem)
  string(JOIN "" line ${ARGN})
  string(APPEND problems "\n- ${line}")
endmacro()

file(READ "${MANUAL}" manual)
set(manual_is "${MANUAL} (made from doc/hoje.1.in)")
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
  problem("${manual_is} quotes '${quoted}', shows '${example}', names the statuses "
    "[${statuses}] and the diagnostic '${prefix}...': the program writes '${TEXT}', exits [0;1], "
    "and says '${diagnostic}'")
endif()

# The text goes to standard output, the diagnostic to standard error (as
# the runs above show), and the manual says so of each.
string(REGEX MATCH "\n\\.Sh DESCRIPTION\n(.*)\n\\.Sh EXIT STATUS\n" _ "${manual}")
set(description "${CMAKE_MATCH_1}")
string(REGEX MATCH "\n\\.Dl [^\n]* Ar reason\n\\.Pp\ngoes to the ([a-z]+ [a-z]+)" _ "${manual}")
set(diagnostic_stream "${CMAKE_MATCH_1}")
string(FIND "${description}" "standard output" to_output)
string(FIND "${description}" "standard error" to_error)
if(to_output LESS 0 OR to_error GREATER_EQUAL 0 OR NOT diagnostic_stream STREQUAL "standard error")
  problem("${manual_is} does not say that the text goes to the standard output, and the "
    "diagnostic to the standard error: its description names [${description}], the diagnostic "
    "goes to '${diagnostic_stream}'")
endif()

# The manual is dated at the changelog's newest entry.
file(STRINGS "${CHANGELOG}" trailer REGEX "^ -- .*  [A-Z][a-z][a-z], " LIMIT_COUNT 1)
string(REGEX MATCH "  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) " _ "${trailer}")
set(months January February March April May June July August September October November December)
set(month "")
foreach(name IN LISTS months)
  string(SUBSTRING "${name}" 0 3 short)
  if(short STREQUAL CMAKE_MATCH_2)
    set(month ${name})
  endif()
endforeach()
math(EXPR day "${CMAKE_MATCH_1}")
set(dated ".Dd ${month} ${day}, ${CMAKE_MATCH_3}")
string(REGEX MATCH "^\\.Dd [^\n]*" manual_date "${manual}")
if(NOT month OR NOT manual_date STREQUAL dated)
  problem("${manual_is} is dated '${manual_date}', not at the changelog's newest entry, '${trailer}'")
endif()

# LICENSE's terms are the MIT license's, word for word (its lines may
# break elsewhere).
set(mit [[
Permission is hereby granted, free of charge, to any person obtaining a copy
of this software and associated documentation files (the "Software"), to deal
in the Software without restriction, including without limitation the rights
to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
copies of the Software, and to permit persons to whom the Software is
furnished to do so, subject to the following conditions:

The above copyright notice and this permission notice shall be included in all
copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE
AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,
OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE
SOFTWARE.
]])
string(REGEX REPLACE "^MIT License\n\nCopyright [^\n]*\n\n" "" terms "${license}")
foreach(var terms mit)
  string(REGEX REPLACE "[ \t\n]+" " " ${var} "${${var}}")
  string(STRIP "${${var}}" ${var})
endforeach()
if(NOT terms STREQUAL mit)
  problem("${LICENSE} is not the MIT license, a title and a copyright line, then its terms, word for word")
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
  problem("${COPYRIGHT} does not hold, as LICENSE says:\n${expected}\nIt holds:\n${copyright}")
endif()
# The other documents that say what the program writes quote it.
string(REPLACE "|" ";" quoting "${QUOTING}")
foreach(file IN LISTS quoting)
  file(READ "${file}" text)
  string(FIND "${text}" "${TEXT}" at)
  if(at LESS 0)
    problem("${file} does not quote the text that ${PROGRAM} writes, '${TEXT}'")
  endif()
  # (certutil names its hash; Get-FileHash's is SHA-256 unless named.)
  string(REGEX MATCHALL "certutil[ \n]+-hashfile[ \n]+[^ \n]+[ \n]+[A-Za-z0-9]+|-Algorithm[ \n]+[A-Za-z0-9]+" hashes "${text}")
  foreach(hash IN LISTS hashes)
    if(NOT hash MATCHES "[ \n]SHA256$")
      problem("${file} checks a download by another hash than SHA256SUMS's: ${hash}")
    endif()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "the documents do not say what ${PROGRAM} and ${LICENSE} say:${problems}")
endif()
message(STATUS "${MANUAL}, ${COPYRIGHT} and ${QUOTING} say what ${PROGRAM} and ${LICENSE} say")
