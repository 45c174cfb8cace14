# changelog_date(VAR FILE): sets VAR to the time of the newest entry of a
# changelog in Debian's form (FILE), in seconds since 1970, as
# dpkg-parsechangelog's Timestamp field gives it. The trailer line of an
# entry ends with its date, as RFC 5322 writes it:
#
#    -- Name <address>  Tue, 22 Dec 2026 12:00:00 +0000
#
# Read by CMake alone, so that no package needs dpkg or git to be dated.

function(changelog_date var file)
  file(STRINGS "${file}" trailer REGEX "^ -- " LIMIT_COUNT 1)
  if(NOT trailer MATCHES
      ">  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-2][0-9]):([0-5][0-9]):([0-6][0-9]) ([+-])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "${file}: no date in the form 'Tue, 22 Dec 2026 12:00:00 +0000' ends the trailer line of its newest entry: '${trailer}'")
  endif()
  set(fields "")
  foreach(n RANGE 1 9)
    list(APPEND fields "${CMAKE_MATCH_${n}}")
  endforeach()
  # No leading zero, which math would read as octal.
  list(TRANSFORM fields REPLACE "^0([0-9])" "\\1")
  list(GET fields 0 day)
  list(GET fields 1 month)
  list(GET fields 2 year)
  list(SUBLIST fields 3 -1 time)

  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months "${month}" m)
  if(m LESS 0)
    message(FATAL_ERROR "${file}: no month is named ${month}: '${trailer}'")
  endif()
  # The count of days since 1970 (Howard Hinnant's days_from_civil), in
  # years that start in March, so that a leap day ends its year.
  if(m LESS 2)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR yoe "${year} - ${era} * 400")
  math(EXPR doy "(153 * ((${m} + 10) % 12) + 2) / 5 + ${day} - 1")
  math(EXPR days "${era} * 146097 + ${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy} - 719468")

  list(POP_FRONT time h min s sign zh zm)
  math(EXPR seconds "${days} * 86400 + ${h} * 3600 + ${min} * 60 + ${s} - ${sign}(${zh} * 3600 + ${zm} * 60)")
  set(${var} ${seconds} PARENT_SCOPE)
endfunction()
