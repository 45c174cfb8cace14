# Makes the Linux package of a build tree, and checks what it holds.
#
#   cmake -DCPACK=... -DCONFIG=.../CPackConfig.cmake -DDIR=... -DPACKAGE=...
#         -DREADELF=... -P check-packages.cmake
#
# DIR, made anew, receives PACKAGE: a Debian package (.deb), or a .tar.gz
# whose top folder bears its name. Made again a second later, it must come
# out the same. It must hold this tree, with these files and modes, in the
# order of their names, all of it owned by root; the program in it must be stripped, of its symbols and
# of the .comment and .note sections, and must run.

cmake_minimum_required(VERSION 3.25)

set(files
  "-rwxr-xr-x bin/hoje"
  "-rw-r--r-- share/doc/hoje/changelog.gz"
  "-rw-r--r-- share/doc/hoje/copyright"
  "-rw-r--r-- share/man/man1/hoje.1.gz")
set(dirs bin share share/doc share/doc/hoje share/man share/man/man1)

include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

# Compares a listing ("mode owner size date time path" lines, as tar -tv
# and dpkg-deb -c write them) with the expected tree under `top`.
function(check_tree listing top)
  set(expected "${files}")
  foreach(dir IN LISTS dirs)
    list(APPEND expected "drwxr-xr-x ${dir}/")
  endforeach()
  if(top STREQUAL "./usr/")
    list(APPEND expected "drwxr-xr-x ")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  set(found "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^([^ ]+) +([^ ]+) .* ([^ ]+)$" "\\1;\\2;\\3" fields "${line}")
    list(GET fields 0 mode)
    list(GET fields 1 owner)
    list(GET fields 2 path)
    if(NOT owner MATCHES "^root/root$")
      message(FATAL_ERROR "${PACKAGE}: ${path} is owned by ${owner}")
    endif()
    string(REPLACE "${top}" "" path "${path}")
    list(APPEND found "${mode} ${path}")
  endforeach()
  list(REMOVE_ITEM found "drwxr-xr-x ./")
  set(paths "${found}")
  list(TRANSFORM paths REPLACE "^[^ ]+ " "")
  require_sorted("${PACKAGE}" ${paths})
  list(SORT found)
  list(SORT expected)
  if(NOT found STREQUAL expected)
    list(JOIN found "\n  " found)
    list(JOIN expected "\n  " expected)
    message(FATAL_ERROR "${PACKAGE} holds\n  ${found}\nexpected\n  ${expected}")
  endif()
endfunction()

# The program in the unpacked tree has no symbol table, no .comment and no
# .note section, and writes the text.
function(check_program program)
  run("${READELF}" -S -W "${program}")
  if(out MATCHES "[ \t](\\.symtab|\\.comment|\\.note)[ \t]")
    message(FATAL_ERROR "${PACKAGE}: ${program} is not stripped: it has ${CMAKE_MATCH_1}")
  endif()
  run("${program}")
  if(NOT out STREQUAL "Hoje e quinta !")
    message(FATAL_ERROR "${PACKAGE}: ${program} wrote '${out}'")
  endif()
endfunction()

make_package("${CPACK}" "${CONFIG}" "${DIR}" "${PACKAGE}")

if(PACKAGE MATCHES "\\.deb$")
  run(dpkg-deb --contents "${package}")
  check_tree("${out}" "./usr/")

  # The control fields that are ours to set, and a Depends computed from
  # the binary.
  string(REGEX REPLACE "^hoje_([^_]+)_([^_]+)\\.deb$" "\\1;\\2" fields "${PACKAGE}")
  list(GET fields 0 version)
  list(GET fields 1 arch)
  run(dpkg-deb --field "${package}")
  set(control "${out}")
  foreach(field
      "Package: hoje"
      "Version: ${version}"
      "Architecture: ${arch}"
      "Section: utils"
      "Priority: optional"
      "Depends: libc6 \\(>= [0-9.]+\\)"
      "Maintainer: [^<\n]+ <[^@>]+@[^>]+>"
      "Description: [^\n]+\n [^\n]+\n [^\n]+")
    if(NOT control MATCHES "(^|\n)${field}")
      message(FATAL_ERROR "${package}: no field matches '${field}' in\n${control}")
    endif()
  endforeach()

  run(dpkg-deb --extract "${package}" "${DIR}/deb")
  check_program("${DIR}/deb/usr/bin/hoje")
elseif(PACKAGE MATCHES "^(.+)\\.tar\\.gz$")
  set(top "${CMAKE_MATCH_1}")
  run(tar -tvzf "${package}")
  check_tree("${out}" "${top}/")
  run(${CMAKE_COMMAND} -E chdir "${DIR}" tar -xzf "${package}")
  check_program("${DIR}/${top}/bin/hoje")
else()
  message(FATAL_ERROR "PACKAGE must name a .deb or a .tar.gz: ${PACKAGE}")
endif()
message(STATUS "${package}: as expected")
