# Checks which shared libraries an executable loads at run time.
#
#   cmake -DOBJDUMP=... -DFILE=... -DEXPECT=a,b [-DREQUIRE=re,...] [-DFORBID=re,...]
#         [-DFUNCTIONS=dll:function,...] -P check-imports.cmake
#
# EXPECT lists, comma-separated, every library the file may name (ELF NEEDED entries or PE
# "DLL Name" entries, as objdump -p prints them), compared without regard to
# case; REQUIRE lists, likewise, regular expressions that objdump's output must match,
# and FORBID those that it must not. FUNCTIONS lists functions that a PE
# file must import from the DLL named before each.

include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)

run("${OBJDUMP}" -p "${FILE}")
set(dump "${out}")

string(REGEX MATCHALL "(NEEDED|DLL Name:)[ \t]+[^ \t\r\n]+" entries "${dump}")
set(found "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE ".*[ \t]" "" name "${entry}")
  string(TOLOWER "${name}" name)
  list(APPEND found "${name}")
endforeach()
list(SORT found)

string(REPLACE "," ";" expected "${EXPECT}")
string(TOLOWER "${expected}" expected)
list(SORT expected)

if(NOT found STREQUAL expected)
  message(FATAL_ERROR "${FILE} loads [${found}], expected [${expected}]")
endif()
string(REPLACE "," ";" required "${REQUIRE}")
foreach(re IN LISTS required)
  if(NOT dump MATCHES "${re}")
    message(FATAL_ERROR "${FILE}: objdump -p shows no match for '${re}'")
  endif()
endforeach()
string(REPLACE "," ";" forbidden "${FORBID}")
foreach(re IN LISTS forbidden)
  if(dump MATCHES "${re}")
    message(FATAL_ERROR "${FILE}: objdump -p shows '${CMAKE_MATCH_0}'")
  endif()
endforeach()
string(REPLACE "," ";" functions "${FUNCTIONS}")
foreach(entry IN LISTS functions)
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 dll)
  list(GET entry 1 function)
  # The DLL's table: from its name to the next DLL's, or to the end.
  string(FIND "${dump}" "DLL Name: ${dll}\n" start)
  if(start LESS 0)
    message(FATAL_ERROR "${FILE}: objdump -p shows no import table of ${dll}")
  endif()
  string(SUBSTRING "${dump}" ${start} -1 table)
  string(REGEX REPLACE "^(DLL Name: [^\n]*\n[^\n]*\n)(.*)" "\\2" table "${table}")
  string(FIND "${table}" "DLL Name: " end)
  string(SUBSTRING "${table}" 0 ${end} table)
  if(NOT table MATCHES "[ \t]${function}\n")
    message(FATAL_ERROR "${FILE}: imports no ${function} from ${dll}:\n${table}")
  endif()
endforeach()
message(STATUS "${FILE} loads [${found}]")
