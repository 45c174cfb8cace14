# Makes the Windows .zip of a build tree, and checks what it holds.
#
#   cmake -DCPACK=... -DCONFIG=.../CPackConfig.cmake -DDIR=... -DVERSION=...
#         -DOBJDUMP=... -DWINDRES=... -P check-zip.cmake
#
# DIR, made anew, receives hoje-VERSION-win64.zip; made again a second
# later, it must come out the same. It must hold hoje.exe, stripped, with its
# version information and manifest, beside README.md and LICENSE.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

function(require what text)
  foreach(re IN LISTS ARGN)
    if(NOT text MATCHES "${re}")
      message(FATAL_ERROR "${what}: nothing matches '${re}' in\n${text}")
    endif()
  endforeach()
endfunction()

set(name "hoje-${VERSION}-win64")
make_package("${CPACK}" "${CONFIG}" "${DIR}" "${name}.zip")
set(zip "${package}")

run(${CMAKE_COMMAND} -E tar tf "${zip}")
string(REGEX MATCHALL "[^\n]+" found "${out}")
require_sorted("${zip}" ${found})
set(expected "${name}/LICENSE" "${name}/README.md" "${name}/hoje.exe")
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "${zip} holds [${found}], expected [${expected}]")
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
  "VALUE \"FileDescription\", \"[^\"]+\""
  "VALUE \"ProductName\", \"hoje\""
  "VALUE \"OriginalFilename\", \"hoje.exe\""
  "VALUE \"LegalCopyright\", \"Copyright [^\"]+\""
  "1 24 /\\* RT_MANIFEST \\*/"
  "requestedExecutionLevel level=\"\"asInvoker\"\""
  "supportedOS Id=\"\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"\"")
message(STATUS "${zip}: as expected")
