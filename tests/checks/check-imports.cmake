# Checks what an executable asks of others: the shared libraries it loads
# at run time, and each name it takes from them, against lists of what it
# may ask.
#
#   cmake -DOBJDUMP=... -DFILE=... -DEXPECT=a,b [-DALLOW=name,...] [-DTAKES=name,...]
#         [-DOBJECTS=dir] [-DREQUIRE=re,...] [-DFORBID=re,...] -P check-imports.cmake
#
# EXPECT lists, comma-separated, every library the file may name (ELF NEEDED
# entries or PE "DLL Name" entries, as objdump -p prints them), compared
# without regard to case. ALLOW lists every name the program may take from
# others, and each name there must be one it takes, its own calls' or a
# name that the compiler's start-up code takes: an ELF program's undefined
# and versioned dynamic symbols (objdump -T); where the program links
# statically, the undefined symbols of the objects under OBJECTS, which the
# link resolved from the C library (objdump -t); a PE file's imported
# functions, as dll:function with the DLL's name in lower case. A name
# beyond the list fails, naming it. REQUIRE lists regular expressions that
# objdump -p's output must match, and FORBID those that it must not.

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

# The names it takes: each line of a symbol table that names no section of
# the file's own (*UND*), or a library's version, ends with one.
set(names "")
if(DEFINED ALLOW)
  set(tables "")
  if(DEFINED OBJECTS)
    file(GLOB_RECURSE objects "${OBJECTS}/*.o" "${OBJECTS}/*.obj")
    if(NOT objects)
      message(FATAL_ERROR "no object file under ${OBJECTS}")
    endif()
    foreach(object IN LISTS objects)
      run("${OBJDUMP}" -t "${object}")
      string(APPEND tables "${out}")
    endforeach()
  elseif(dump MATCHES "DLL Name:")
    # A PE import table: "DLL Name: X", a heading, then a line a function,
    # its address first and its name last (binutils 2.45 adds the ordinal).
    string(REGEX MATCHALL "DLL Name: [^\n]+\n[^\n]*\n(\t[0-9a-fA-F]+[ \t][^\n]+\n)*" dlls "${dump}")
    foreach(dll IN LISTS dlls)
      string(REGEX MATCH "^DLL Name: ([^\n]+)" _ "${dll}")
      string(TOLOWER "${CMAKE_MATCH_1}" dll_name)
      string(REGEX MATCHALL "\t[0-9a-fA-F]+[ \t][^\n]+" functions "${dll}")
      foreach(function IN LISTS functions)
        string(REGEX REPLACE ".* " "" function "${function}")
        list(APPEND names "${dll_name}:${function}")
      endforeach()
    endforeach()
  else()
    run("${OBJDUMP}" -T "${FILE}")
    set(tables "${out}")
  endif()
  string(REGEX MATCHALL "[^\n]*(\\*UND\\*|\\([A-Z_]+[0-9][0-9.]*\\))[^\n]*" lines "${tables}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ".*[ \t]" "" name "${line}")
    list(APPEND names "${name}")
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(SORT names)
  string(REPLACE "," ";" allowed "${ALLOW}")
  set(beyond "${names}")
  list(REMOVE_ITEM beyond ${allowed})
  string(REPLACE "," ";" unused "${TAKES}")
  if(names)
    list(REMOVE_ITEM unused ${names})
  endif()
  if(beyond)
    list(JOIN beyond ", " beyond)
    message(FATAL_ERROR "${FILE} takes names beyond what it may: ${beyond}")
  endif()
  if(unused)
    list(JOIN unused ", " unused)
    message(FATAL_ERROR "${FILE} does not take ${unused}")
  endif()
endif()
message(STATUS "${FILE} loads [${found}] and takes [${names}]")
