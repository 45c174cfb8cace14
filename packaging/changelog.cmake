# Reads the newest entry of a changelog in Debian's form, such as
# packaging/changelog: its first line names the version, and its trailer
# line ends with its date, as RFC 5322 writes it:
#
#   hoje (1.0.0) unstable; urgency=medium
#     ...
#    -- Name <address>  Tue, 22 Dec 2026 12:00:00 +0000
#
# Both are read by CMake alone, so that no configure or package needs dpkg,
# git or any other tool to read them.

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

# changelog_timestamp(VAR SECONDS FORMAT): sets VAR to the time SECONDS,
# since 1970, as string(TIMESTAMP)'s FORMAT writes it in UTC: in English,
# whatever the locale.
function(changelog_timestamp var seconds format)
  set(had "")
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(had "$ENV{SOURCE_DATE_EPOCH}")
  endif()
  # string(TIMESTAMP) writes the time that SOURCE_DATE_EPOCH gives.
  set(ENV{SOURCE_DATE_EPOCH} "${seconds}")
  string(TIMESTAMP text "${format}" UTC)
  if(had STREQUAL "")
    unset(ENV{SOURCE_DATE_EPOCH})
  else()
    set(ENV{SOURCE_DATE_EPOCH} "${had}")
  endif()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# changelog_date(VAR FILE): sets VAR to the time of the newest entry, in
# seconds since 1970, as dpkg-parsechangelog's Timestamp field gives it.
# Counted here, by the civil calendar's day count, so that no tool but
# CMake reads it; a date that is no day of the calendar, or whose weekday
# is not its own, stops.
function(changelog_date var file)
  changelog_date_text(text "${file}")
  string(REGEX MATCH "^(...), ([0-9]+) (...) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([+-])([0-9][0-9][0-9][0-9])$" _ "${text}")
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months "${CMAKE_MATCH_3}" month)
  math(EXPR month "${month} + 1")
  set(sign "${CMAKE_MATCH_8}")
  string(SUBSTRING "${CMAKE_MATCH_9}" 0 2 zone_hours)
  string(SUBSTRING "${CMAKE_MATCH_9}" 2 2 zone_minutes)
  set(fields day "${CMAKE_MATCH_2}" year "${CMAKE_MATCH_4}" hours "${CMAKE_MATCH_5}"
    minutes "${CMAKE_MATCH_6}" seconds "${CMAKE_MATCH_7}" zone_hours ${zone_hours} zone_minutes ${zone_minutes})
  # Each field as a number, with no leading zero.
  while(fields)
    list(POP_FRONT fields name value)
    string(REGEX REPLACE "^0+([0-9])" "\\1" ${name} "${value}")
  endwhile()
  # Days since 1970-01-01 of the day, from its year counted from March.
  set(y ${year})
  if(month LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR shifted "${month} + 9")
  else()
    math(EXPR shifted "${month} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR doy "(153 * ${shifted} + 2) / 5 + ${day} - 1")
  math(EXPR days "${era} * 146097 + ${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy} - 719468")
  math(EXPR local "${days} * 86400 + ${hours} * 3600 + ${minutes} * 60 + ${seconds}")
  # The same time written back must be the one written, weekday and all:
  # "30 Feb" or a wrong weekday would give another.
  changelog_timestamp(back ${local} "%a, %d %b %Y %H:%M:%S")
  string(REGEX REPLACE " [+-][0-9]+$" "" written "${text}")
  string(REGEX REPLACE "^(..., )0" "\\1" back "${back}")
  string(REGEX REPLACE "^(..., )0" "\\1" written "${written}")
  if(month EQUAL 0 OR NOT back STREQUAL written)
    message(FATAL_ERROR "${file}: the date of the newest entry, '${text}', is not a day of the calendar with its weekday ('${back}' would be)")
  endif()
  math(EXPR offset "${zone_hours} * 3600 + ${zone_minutes} * 60")
  if(sign STREQUAL "+")
    math(EXPR utc "${local} - ${offset}")
  else()
    math(EXPR utc "${local} + ${offset}")
  endif()
  set(${var} "${utc}" PARENT_SCOPE)
endfunction()

# changelog_day(VAR FILE): sets VAR to the day of the newest entry, in UTC,
# as a manual page's .Dd writes it: "December 23, 2026".
function(changelog_day var file)
  changelog_date(seconds "${file}")
  changelog_timestamp(day ${seconds} "%B %d, %Y")
  string(REPLACE " 0" " " day "${day}")
  set(${var} "${day}" PARENT_SCOPE)
endfunction()

# changelog_for_windows(VAR FILE): sets VAR to the changelog as Windows
# users read it: each entry under a line of its version and day
# ("hoje 1.0.0, 23 Dec 2026"), without Debian's distribution, urgency
# and trailer, lines ended by CR LF.
function(changelog_for_windows var file)
  file(READ "${file}" text)
  # (A line's semicolons would split the list of lines.)
  string(ASCII 1 semicolon)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REGEX MATCHALL "[^\n]*\n" lines "${text}")
  set(out "")
  set(entry "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^hoje \\(([^)]+)\\) ")
      set(version "${CMAKE_MATCH_1}")
      set(entry "")
    elseif(line MATCHES "^ -- .*>  [A-Z][a-z][a-z], ([0-9]+ [A-Z][a-z][a-z] [0-9]+) ")
      set(day "${CMAKE_MATCH_1}")
      string(REGEX REPLACE "\n+$" "\n" entry "${entry}")
      string(APPEND out "hoje ${version}, ${day}\n${entry}")
      set(version "")
    elseif(version)
      string(APPEND entry "${line}")
    else()
      string(APPEND out "${line}")
    endif()
  endforeach()
  string(REPLACE "${semicolon}" ";" out "${out}")
  string(REPLACE "\n" "\r\n" out "${out}")
  set(${var} "${out}" PARENT_SCOPE)
endfunction()
