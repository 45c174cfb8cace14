# Reads the newest entry of a changelog in Debian's form, such as
# packaging/changelog: its first line names the version, and its trailer
# line ends with its date, as RFC 5322 writes it:
#
#   hoje (1.0.0) unstable; urgency=medium
#     ...
#    -- Name <address>  Tue, 22 Dec 2026 12:00:00 +0000
#
# Read by CMake alone, so that no package needs dpkg or git to be made.

# changelog_version(VAR FILE): sets VAR to the version of the newest entry.
function(changelog_version var file)
  file(STRINGS "${file}" first LIMIT_COUNT 1)
  if(NOT first MATCHES "^hoje \\(([^)]+)\\) ")
    message(FATAL_ERROR "${file}: its first line names no version of hoje: '${first}'")
  endif()
  set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# Sets `fields` in the caller to the day, month (0 to 11), year, hour,
# minute, second, zone sign, zone hours and zone minutes of the newest
# entry's date, as numbers.
function(changelog_date_fields file)
  file(STRINGS "${file}" trailer REGEX "^ -- " LIMIT_COUNT 1)
  if(NOT trailer MATCHES
      ">  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-2][0-9]):([0-5][0-9]):([0-6][0-9]) ([+-])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "${file}: no date in the form 'Tue, 22 Dec 2026 12:00:00 +0000' ends the trailer line of its newest entry: '${trailer}'")
  endif()
  set(found "")
  foreach(n RANGE 1 9)
    list(APPEND found "${CMAKE_MATCH_${n}}")
  endforeach()
  # No leading zero, which math would read as octal.
  list(TRANSFORM found REPLACE "^0([0-9])" "\\1")
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET found 1 month)
  list(FIND months "${month}" m)
  if(m LESS 0)
    message(FATAL_ERROR "${file}: no month is named ${month}: '${trailer}'")
  endif()
  list(REMOVE_AT found 1)
  list(INSERT found 1 ${m})
  set(fields "${found}" PARENT_SCOPE)
endfunction()

# changelog_date(VAR FILE): sets VAR to the time of the newest entry, in
# seconds since 1970, as dpkg-parsechangelog's Timestamp field gives it.
function(changelog_date var file)
  changelog_date_fields("${file}")
  list(POP_FRONT fields day m year h min s sign zh zm)
  # The count of days since 1970 (Howard Hinnant's days_from_civil), in
  # years that start in March, so that a leap day ends its year.
  if(m LESS 2)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR yoe "${year} - ${era} * 400")
  math(EXPR doy "(153 * ((${m} + 10) % 12) + 2) / 5 + ${day} - 1")
  math(EXPR days "${era} * 146097 + ${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy} - 719468")
  math(EXPR seconds "${days} * 86400 + ${h} * 3600 + ${min} * 60 + ${s} - ${sign}(${zh} * 3600 + ${zm} * 60)")
  set(${var} ${seconds} PARENT_SCOPE)
endfunction()

# changelog_day(VAR FILE): sets VAR to the day of the newest entry, as a
# manual page's .Dd writes it: "December 23, 2026".
function(changelog_day var file)
  changelog_date_fields("${file}")
  list(GET fields 0 day)
  list(GET fields 1 m)
  list(GET fields 2 year)
  set(months January February March April May June July August September October November December)
  list(GET months ${m} month)
  set(${var} "${month} ${day}, ${year}" PARENT_SCOPE)
endfunction()
