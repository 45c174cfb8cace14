# Checks that the places that name the version name the one that the
# newest entry of packaging/changelog gives, whose version and date the
# packages carry, and which project(VERSION) reads: the release files that
# README.md names. Its date must read as dpkg reads it.
#
# The README's downloads must name each release file that the table of
# builds makes, and no other.
#
#   cmake -DSOURCE=... [-DVERSION=...] [-DPARSECHANGELOG=...] [-DDPKG=...]
#         [-DRELEASE=ON] [-DFILES=...] -P check-version.cmake
#
# SOURCE is the source tree. VERSION, where given, is the version of a
# configured build (PROJECT_VERSION), which must be the one read here.
# Where PARSECHANGELOG (dpkg-parsechangelog) is given, it reads the
# changelog, and so checks its form too; DPKG gives the .deb's
# architecture. RELEASE refuses a newest entry left UNRELEASED; FILES
# receives the names of the release files, a line each.
# packaging/release runs it before it builds anything, and the test
# package.version in every test run.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)
set(changelog "${SOURCE}/packaging/changelog")

function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "${text}")
endfunction()

changelog_version(version "${changelog}")
changelog_date(epoch "${changelog}")
if(DEFINED VERSION AND NOT VERSION STREQUAL version)
  fail("${changelog}: the newest entry is for ${version}, but the build has ${VERSION}: configure it again")
endif()
if(PARSECHANGELOG AND EXISTS "${PARSECHANGELOG}")
  foreach(field Version Timestamp)
    execute_process(COMMAND "${PARSECHANGELOG}" --file "${changelog}" --show-field ${field}
      OUTPUT_VARIABLE ${field} ERROR_VARIABLE error RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0)
      fail("${PARSECHANGELOG} cannot read ${changelog}: ${rc}\n${error}")
    endif()
  endforeach()
  if(NOT Version STREQUAL version)
    fail("${changelog}: its newest entry is for ${Version} for dpkg, but ${version} for the packages")
  endif()
  if(NOT Timestamp STREQUAL epoch)
    fail("${changelog}: its newest entry is dated ${Timestamp} for dpkg, but ${epoch} for the packages")
  endif()
endif()

# Every release file that the README names, with its version.
file(READ "${SOURCE}/README.md" readme)
string(REGEX MATCHALL "hoje[-_][0-9]+(\\.[0-9]+)+" names "${readme}")
if(NOT names)
  fail("${SOURCE}/README.md names no release file")
endif()
foreach(name IN LISTS names)
  string(REGEX REPLACE "^hoje[-_]" "" named "${name}")
  if(NOT named STREQUAL version)
    fail("${SOURCE}/README.md names ${name}..., but the version is ${version}")
  endif()
endforeach()
# The release files: one for each row of the table of builds, and the
# source package. The README's downloads name each of them, and no other.
include(${CMAKE_CURRENT_LIST_DIR}/builds.cmake)
hoje_builds()
string(REGEX MATCHALL "hoje[-_][0-9][-_.+~A-Za-z0-9]*\\.(deb|tar\\.gz|zip)" named "${readme}")
list(REMOVE_DUPLICATES named)
# The .deb is built natively: for this machine's Debian architecture, or,
# where dpkg cannot say, for the one that the README names.
set(deb_arch "")
if(DPKG AND EXISTS "${DPKG}")
  execute_process(COMMAND "${DPKG}" --print-architecture OUTPUT_VARIABLE deb_arch
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
elseif(readme MATCHES "hoje_${version}_([a-z0-9]+)\\.deb")
  set(deb_arch "${CMAKE_MATCH_1}")
endif()
hoje_release_files(files ${version} "${deb_arch}")
set(unnamed "${files}")
list(REMOVE_ITEM unnamed ${named})
set(unmade "${named}")
list(REMOVE_ITEM unmade ${files})
if(unnamed)
  fail("${SOURCE}/README.md: its downloads do not name ${unnamed}, which the release makes (a row of CMakePresets.json each, and the source package)")
endif()
if(unmade)
  fail("${SOURCE}/README.md: its downloads name ${unmade}, which no row of CMakePresets.json makes")
endif()
# Each row's line of the downloads claims, where it names the oldest CPU
# it runs on ("ARMv7 or later", "POWER8 and later", "tried on qemu's
# Pentium II"), the oldest that the row's program is run on (its "cpus",
# which its checks run it on under qemu), by the words of this table:
# qemu's name, and what the line calls it.
set(claims arm1176 ARMv6 cortex-a7 ARMv7 pentium2 "Pentium II" power8 POWER8)
foreach(name file IN ZIP_LISTS HOJE_BUILDS files)
  string(REGEX MATCH "\n\\|[^\n]*`${file}`[^\n]*" line "${readme}")
  set(oldest "")
  if(HOJE_BUILD_${name}_CPUS)
    list(GET HOJE_BUILD_${name}_CPUS 0 oldest)
  endif()
  set(pairs ${claims})
  while(pairs)
    list(POP_FRONT pairs cpu words)
    set(at -1)
    if(line MATCHES "${words}( CPU)? (or|and) later|qemu's ${words}")
      set(at 0)
    endif()
    if(at GREATER_EQUAL 0 AND NOT cpu STREQUAL oldest)
      fail("${SOURCE}/README.md: the line of ${file} claims ${words}, but the ${name} row's program is run on ${oldest} at the oldest, not ${cpu}")
    elseif(at LESS 0 AND cpu STREQUAL oldest)
      fail("${SOURCE}/README.md: the line of ${file} does not name ${words}, the oldest CPU that the ${name} row's program is run on (${cpu})")
    endif()
  endwhile()
endforeach()
if(FILES)
  list(JOIN files "\n" text)
  file(WRITE "${FILES}" "${text}\n")
endif()

# A release is made of released entries alone: not of one that dch has
# left UNRELEASED, which is still being written.
file(STRINGS "${changelog}" first LIMIT_COUNT 1 ENCODING UTF-8)
if(RELEASE AND first MATCHES "^[^ ]+ \\([^)]*\\) UNRELEASED[^A-Za-z0-9-]")
  fail("${changelog}: the newest entry is UNRELEASED, still being written: "
       "name its distribution (dch --release, from devscripts) before a release")
endif()
message(STATUS "version ${version}: the changelog's newest entry and the README agree; "
  "the README names the ${version} release files, and no other")
