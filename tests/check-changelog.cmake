# Checks that the newest entry of the changelog is for the version built,
# and that its date, which dates the packages, is read as dpkg reads it.
#
#   cmake -DCHANGELOG=... -DVERSION=... [-DPARSECHANGELOG=...] -P check-changelog.cmake
#
# The changelog is in Debian's form, newest entry first. Where
# PARSECHANGELOG (dpkg-parsechangelog) is given, it reads the file, and so
# checks its form too; otherwise the first line gives the version.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/changelog-date.cmake)
changelog_date(epoch "${CHANGELOG}")

if(PARSECHANGELOG)
  run("${PARSECHANGELOG}" --file "${CHANGELOG}" --show-field Version)
  string(STRIP "${out}" newest)
  run("${PARSECHANGELOG}" --file "${CHANGELOG}" --show-field Timestamp)
  string(STRIP "${out}" timestamp)
  if(NOT timestamp STREQUAL epoch)
    message(FATAL_ERROR "${CHANGELOG}: its newest entry is dated ${timestamp} for dpkg, but ${epoch} for the packages")
  endif()
else()
  file(STRINGS "${CHANGELOG}" first LIMIT_COUNT 1)
  if(NOT first MATCHES "^hoje \\(([^)]+)\\) ")
    message(FATAL_ERROR "${CHANGELOG}: its first line names no version of hoje: ${first}")
  endif()
  set(newest "${CMAKE_MATCH_1}")
endif()
if(NOT newest STREQUAL VERSION)
  message(FATAL_ERROR "${CHANGELOG}: the newest entry is for ${newest}, but the version built is ${VERSION}")
endif()
message(STATUS "${CHANGELOG}: the newest entry is for ${VERSION}")
