# Makes the Windows .zip of a build tree, and checks what it holds.
#
#   cmake -DBUILD=... -DCONFIG=... -DDIR=... -DPACKAGE=... -DVERSION=... -DCHANGELOG=...
#         -DOBJDUMP=... -DWINDRES=... [-DZIPINFO=...] -P check-zip.cmake
#
# DIR, made anew, receives PACKAGE, the .zip of VERSION, made by the tree's
# dist.cmake from what it has built (the target `dist` without its build);
# made again, it must come out the same. It must hold hoje.exe,
# stripped, with its version and manifest, beside README.md and LICENSE,
# in the order of their names. Where ZIPINFO is given, it checks that every
# member is dated at the newest entry of the changelog (or
# SOURCE_DATE_EPOCH) and has no extra field, where a zip keeps the owner of
# a file.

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
set(expected "${name}/LICENSE" "${name}/README.md" "${name}/hoje.exe")
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "${zip} holds [${found}], expected [${expected}]")
endif()

if(ZIPINFO AND EXISTS "${ZIPINFO}")
  # One line a member: "mode version system size type method date path",
  # the date as yyyymmdd.hhmmss; and each member's extra field.
  package_date(date "${CHANGELOG}" "%Y%m%d.%H%M%S")
  run("${ZIPINFO}" -T "${zip}")
  string(REGEX MATCHALL "\n-[^\n]+" members "${out}")
  foreach(member IN LISTS members)
    if(NOT member MATCHES " ${date} ")
      message(FATAL_ERROR "${zip}: not dated ${date}:${member}")
    endif()
  endforeach()
  run("${ZIPINFO}" -v "${zip}")
  if(out MATCHES "length of extra field: +[1-9]")
    message(FATAL_ERROR "${zip}: a member has an extra field:\n${out}")
  endif()
endif()

run(${CMAKE_COMMAND} -E chdir "${DIR}" ${CMAKE_COMMAND} -E tar xf "${zip}")
set(exe "${DIR}/${name}/hoje.exe")
run("${OBJDUMP}" --syms "${exe}")
require("${exe}: stripped" "${out}" "no symbols")

# The version resource and the manifest, as windres reads them back.
string(REPLACE "." ", " numbers "${VERSION}")
run("${WINDRES}" --input "${exe}" --output-format rc)
require("${exe}: resources" "${out}"
  "FILEVERSION ${numbers}, 0\n"
  "PRODUCTVERSION ${numbers}, 0\n"
  "VALUE \"FileVersion\", \"${VERSION}\""
  "VALUE \"ProductVersion\", \"${VERSION}\""
  "1 24 /\\* RT_MANIFEST \\*/"
  "requestedExecutionLevel level=\"\"asInvoker\"\""
  "supportedOS Id=\"\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"\"")
message(STATUS "${zip}: as expected")
