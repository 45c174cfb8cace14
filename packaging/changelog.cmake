# Reads the newest entry of a changelog in Debian's form, such as
# packaging/changelog: its first line names the version, and its trailer
# line ends with its date, as RFC 5322 writes it:
#
#   hoje (1.0.0) unstable; urgency=medium
#     ...
#    -- Name <address>  Tue, 22 Dec 2026 12:00:00 +0000
#
# The version is read by CMake, the date by GNU date (coreutils), so that
# no package needs dpkg or git to be made.

# changelog_version(VAR FILE): sets VAR to the version of the newest entry.
function(changelog_version var file)
  file(STRINGS "${file}" first LIMIT_COUNT 1 ENCODING UTF-8)
  if(NOT first MATCHES "^hoje \\(([^)]+)\\) ")
    message(FATAL_ERROR "${file}: its first line names no version of hoje: '${first}'")
  endif()
  set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# changelog_date_text(VAR FILE): sets VAR to the date that ends the
# trailer line of the newest entry, as written there.
function(changelog_date_text var file)
  file(STRINGS "${file}" trailer REGEX "^ -- " LIMIT_COUNT 1 ENCODING UTF-8)
  if(NOT trailer MATCHES
      ">  ([A-Z][a-z][a-z], [0-9][0-9]? [A-Z][a-z][a-z] [0-9][0-9][0-9][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [+-][0-9][0-9][0-9][0-9])$")
    message(FATAL_ERROR "${file}: no date in the form 'Tue, 22 Dec 2026 12:00:00 +0000' ends the trailer line of its newest entry: '${trailer}'")
  endif()
  set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# Sets VAR to the newest entry's date as GNU date's FORMAT writes it, in
# UTC and in English.
function(changelog_format_date var file format)
  changelog_date_text(date "${file}")
  find_program(HOJE_DATE date NO_CACHE REQUIRED)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C TZ=UTC
      ${HOJE_DATE} -u -d "${date}" "+${format}"
    OUTPUT_VARIABLE out OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${file}: date cannot read the date of the newest entry, '${date}': ${err}")
  endif()
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

# changelog_date(VAR FILE): sets VAR to the time of the newest entry, in
# seconds since 1970, as dpkg-parsechangelog's Timestamp field gives it.
function(changelog_date var file)
  changelog_format_date(seconds "${file}" "%s")
  set(${var} "${seconds}" PARENT_SCOPE)
endfunction()

# changelog_day(VAR FILE): sets VAR to the day of the newest entry, in UTC,
# as a manual page's .Dd writes it: "December 23, 2026".
function(changelog_day var file)
  changelog_format_date(day "${file}" "%B %-d, %Y")
  set(${var} "${day}" PARENT_SCOPE)
endfunction()
