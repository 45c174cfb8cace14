# Makes the Windows .zip of a build tree, and checks what it holds.
#
#   cmake -DBUILD=... -DCONFIG=... -DDIR=... -DPACKAGE=... -DVERSION=... -DCHANGELOG=...
#         -DLICENSE=... -DMANIFEST_ARCH=amd64|x86 -DOBJDUMP=... -DWINDRES=... [-DZIPINFO=...]
#         -P check-zip.cmake
#
# DIR, made anew, receives PACKAGE, the .zip of VERSION, made by the tree's
# dist.cmake from what it has built (the target `dist` without its build);
# made again, it must come out the same. It must hold hoje.exe,
# stripped, dated as the members are, with its version and manifest,
# beside README.txt (for this version and package), LICENSE.txt and
# changelog.txt (LICENSE, and CHANGELOG's entries as Windows users read
# them), all three with CR LF line ends,
# in the order of their names; DIR/<package's name>/hoje.exe is left for
# windows.imports. Where ZIPINFO is given, it checks that every
# member has its mode (644, and 755 for hoje.exe), is dated at the newest
# entry of the changelog (or SOURCE_DATE_EPOCH) and has no extra field,
# where a zip keeps the owner of a file. Every version that its files name
# is VERSION (or another thing's: helpers.cmake's require_versions).

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)

function(require what text)
  foreach(re IN LISTS ARGN)
    if(NOT text MATCHES "${re}")
      message(FATAL_ERROR "${what}: nothing matches '${re}' in\n${text}")
    endif()
  endforeach()
endfunction()

string(REGEX REPLACE "\\.zip$" "" name "${PACKAGE}")
make_package("${BUILD}/dist.cmake" "${CONFIG}" "${DIR}")
set(zip "${package}")
if(NOT zip STREQUAL "${DIR}/${name}.zip")
  message(FATAL_ERROR "The tree made ${zip}, not ${name}.zip")
endif()

run(${CMAKE_COMMAND} -E tar tf "${zip}")
string(REGEX MATCHALL "[^\n]+" found "${out}")
require_sorted("${zip}" ${found})
set(expected "${name}/LICENSE.txt" "${name}/README.txt" "${name}/changelog.txt" "${name}/hoje.exe")
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "${zip} holds [${found}], expected [${expected}]")
endif()

if(ZIPINFO AND EXISTS "${ZIPINFO}")
  # One line a member: "mode version system size type method date path",
  # the date as yyyymmdd.hhmmss; and each member's extra field. A zip
  # keeps a member's time to two seconds, and Info-ZIP's zip takes an odd
  # second up to the next.
  package_date(epoch "${CHANGELOG}" "%s")
  math(EXPR epoch "${epoch} + ${epoch} % 2")
  changelog_timestamp(date ${epoch} "%Y%m%d.%H%M%S")
  run("${ZIPINFO}" -T "${zip}")
  string(REGEX MATCHALL "\n[-a-z][^\n]+" members "${out}")
  set(modes "")
  foreach(member IN LISTS members)
    if(NOT member MATCHES " ${date} ")
      message(FATAL_ERROR "${zip}: not dated ${date}:${member}")
    endif()
    string(REGEX REPLACE "^\n([^ ]+) .* ([^ ]+)$" "\\1 \\2" mode "${member}")
    list(APPEND modes "${mode}")
  endforeach()
  set(expected_modes "-rw-r--r-- ${name}/LICENSE.txt" "-rw-r--r-- ${name}/README.txt"
    "-rw-r--r-- ${name}/changelog.txt" "-rwxr-xr-x ${name}/hoje.exe")
  if(NOT modes STREQUAL expected_modes)
    list(JOIN modes "\n  " modes)
    list(JOIN expected_modes "\n  " expected_modes)
    message(FATAL_ERROR "${zip}: its members' modes are\n  ${modes}\nexpected\n  ${expected_modes}")
  endif()
  run("${ZIPINFO}" -v "${zip}")
  if(out MATCHES "length of extra field: +[1-9]")
    message(FATAL_ERROR "${zip}: a member has an extra field:\n${out}")
  endif()
endif()

run(${CMAKE_COMMAND} -E chdir "${DIR}" ${CMAKE_COMMAND} -E tar xf "${zip}")
set(exe "${DIR}/${name}/hoje.exe")
require_versions("${zip}" "${DIR}/${name}" "${VERSION}")
run("${OBJDUMP}" --syms "${exe}")
require("${exe}: stripped" "${out}" "no symbols")

# The text files have CR LF line ends: LICENSE.txt is LICENSE;
# changelog.txt holds CHANGELOG's entries, each under a line of its
# version and day, the newest first, and none of Debian's lines (its
# distribution and urgency, its trailers' names and addresses); README.txt
# is for this version and zip. (file(READ) drops every CR: what it reads
# is compared as bytes, or read as hex.)
foreach(text LICENSE.txt changelog.txt README.txt)
  file(READ "${DIR}/${name}/${text}" bytes HEX)
  string(REGEX REPLACE "(..)" "\\1 " bytes "${bytes}")
  set(ends_a_line OFF)
  if(bytes MATCHES "0d 0a $")
    set(ends_a_line ON)
  endif()
  string(REPLACE "0d 0a " "" bytes "${bytes}")
  if(bytes MATCHES "(^| )0a " OR NOT ends_a_line)
    message(FATAL_ERROR "${zip}: ${text} has a line not ended by CR LF")
  endif()
endforeach()
file(READ "${LICENSE}" source)
file(READ "${DIR}/${name}/LICENSE.txt" shipped)
if(NOT shipped STREQUAL source)
  message(FATAL_ERROR "${zip}: LICENSE.txt is not ${LICENSE}")
endif()
file(READ "${CHANGELOG}" source)
file(READ "${DIR}/${name}/changelog.txt" shipped)
set(day "[0-9][0-9]? (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9][0-9][0-9][0-9]")
if(NOT shipped MATCHES "^hoje ${VERSION}, ${day}\n" OR shipped MATCHES "urgency=|\n -- |@")
  message(FATAL_ERROR "${zip}: changelog.txt is not for Windows users and ${VERSION}:\n${shipped}")
endif()
string(REGEX REPLACE "(^|\n)(hoje \\([^\n]*| -- [^\n]*)" "\\1" source "${source}")
string(REGEX REPLACE "(^|\n)hoje [^ \n]+, ${day}" "\\1" shipped "${shipped}")
foreach(text source shipped)
  string(REGEX REPLACE "\n\n+" "\n\n" ${text} "${${text}}")
  string(STRIP "${${text}}" ${text})
endforeach()
if(NOT shipped STREQUAL source)
  message(FATAL_ERROR "${zip}: changelog.txt's entries are not ${CHANGELOG}'s:\n${shipped}")
endif()
file(READ "${DIR}/${name}/README.txt" text)
if(NOT text MATCHES "^hoje ${VERSION} for Windows\n" OR NOT text MATCHES " ${name}\\.zip")
  message(FATAL_ERROR "${zip}: README.txt is not for ${VERSION} and ${name}.zip")
endif()

# Stripped, it is dated as the members are (strip writes the date), as
# objdump writes it in UTC: "Wed Dec 23 11:00:00 2026", the day padded
# with a blank.
package_date(stamp "${CHANGELOG}" "%a %b %d %H:%M:%S %Y")
string(REGEX REPLACE "^([^ ]+ [^ ]+) 0" "\\1  " stamp "${stamp}")
set(ENV{TZ} UTC)
run("${OBJDUMP}" -p "${exe}")
require("${exe}: dated ${stamp}" "${out}" "Time/Date[ \t]+${stamp}\n")

# The version resource and the manifest, as windres reads them back.
string(REPLACE "." ", " numbers "${VERSION}")
run("${WINDRES}" --input "${exe}" --output-format rc)
require("${exe}: resources" "${out}"
  "FILEVERSION ${numbers}, 0\n"
  "PRODUCTVERSION ${numbers}, 0\n"
  "VALUE \"FileVersion\", \"${VERSION}\""
  "VALUE \"ProductVersion\", \"${VERSION}\""
  "1 24 /\\* RT_MANIFEST \\*/")

# The manifest, whole: each of its elements, with its attributes, is one
# of these, and each of these is in it. It runs the program as its
# invoker, with no access to other programs' windows, and names Windows
# Vista to 11.
string(REGEX MATCH "RT_MANIFEST \\*/\nBEGIN\n(.*)\nEND" _ "${out}")
# windres writes it as strings, a line each, its quotes doubled.
string(REGEX REPLACE "\\\\n\"\n *\"" "\n" manifest "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^ *\"|(\\\\n)?\"$" "" manifest "${manifest}")
string(REPLACE "\"\"" "\"" manifest "${manifest}")
string(REGEX REPLACE "<!--[^>]*-->" "" manifest "${manifest}")
string(REGEX MATCHALL "<[^/!][^>]*>" elements "${manifest}")
list(TRANSFORM elements REPLACE "[ \t\n]*/?>$" "")
list(TRANSFORM elements REPLACE "^<" "")
set(allowed
  [[?xml version="1.0" encoding="UTF-8" standalone="yes"?]]
  [[assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0"]]
  "assemblyIdentity type=\"win32\" name=\"hoje\" version=\"${VERSION}.0\" processorArchitecture=\"${MANIFEST_ARCH}\""
  [[trustInfo xmlns="urn:schemas-microsoft-com:asm.v3"]]
  security requestedPrivileges
  [[requestedExecutionLevel level="asInvoker" uiAccess="false"]]
  [[compatibility xmlns="urn:schemas-microsoft-com:compatibility.v1"]]
  application)
foreach(id e2011457-1546-43c5-a5fe-008deee3d3f0 35138b9a-5d96-4fbd-8e2d-a2440225f93a
    4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 1f676c76-80e1-4239-95bb-83d0f6d0da78
    8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a)
  list(APPEND allowed "supportedOS Id=\"{${id}}\"")
endforeach()
if(NOT elements STREQUAL allowed)
  list(JOIN elements "\n  " elements)
  list(JOIN allowed "\n  " allowed)
  message(FATAL_ERROR "${exe}: its manifest holds\n  ${elements}\nnot\n  ${allowed}")
endif()
message(STATUS "${zip}: as expected")
