# Makes the Linux packages of a build tree, and checks what they hold.
#
#   cmake -DCPACK=... -DCONFIG=.../CPackConfig.cmake -DDIR=... -DVERSION=...
#         -DTGZ_NAME=... -DOBJDUMP=... -P check-packages.cmake
#
# DIR, made anew, receives the .deb and TGZ_NAME.tar.gz. Both must hold the
# same tree, with these files and modes, all of it owned by root in the
# .deb; the program in each must be stripped and must run.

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
function(check_tree what listing top)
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
    if(what STREQUAL "deb" AND NOT owner MATCHES "^root/root$")
      message(FATAL_ERROR "${what}: ${path} is owned by ${owner}")
    endif()
    string(REPLACE "${top}" "" path "${path}")
    list(APPEND found "${mode} ${path}")
  endforeach()
  list(REMOVE_ITEM found "drwxr-xr-x ./")
  list(SORT found)
  list(SORT expected)
  if(NOT found STREQUAL expected)
    list(JOIN found "\n  " found)
    list(JOIN expected "\n  " expected)
    message(FATAL_ERROR "${what} holds\n  ${found}\nexpected\n  ${expected}")
  endif()
endfunction()

# The program in an unpacked tree has no symbols left, and writes the text.
function(check_program what program)
  run("${OBJDUMP}" --syms "${program}")
  if(NOT out MATCHES "no symbols")
    message(FATAL_ERROR "${what}: ${program} is not stripped")
  endif()
  run("${program}")
  if(NOT out STREQUAL "Hoje e quinta !")
    message(FATAL_ERROR "${what}: ${program} wrote '${out}'")
  endif()
endfunction()

file(REMOVE_RECURSE "${DIR}")
run("${CPACK}" --config "${CONFIG}" -B "${DIR}")
run(dpkg --print-architecture)
string(STRIP "${out}" arch)
set(deb "${DIR}/hoje_${VERSION}_${arch}.deb")
set(tgz "${DIR}/${TGZ_NAME}.tar.gz")

run(dpkg-deb --contents "${deb}")
check_tree(deb "${out}" "./usr/")
run(tar -tvzf "${tgz}")
check_tree(tar.gz "${out}" "${TGZ_NAME}/")

# The control fields that are ours to set, and a Depends computed from the
# binary.
run(dpkg-deb --field "${deb}")
set(control "${out}")
foreach(field
    "Package: hoje"
    "Version: ${VERSION}"
    "Architecture: ${arch}"
    "Section: utils"
    "Priority: optional"
    "Depends: libc6 \\(>= [0-9.]+\\)"
    "Maintainer: [^<\n]+ <[^@>]+@[^>]+>"
    "Description: [^\n]+\n [^\n]+\n [^\n]+")
  if(NOT control MATCHES "(^|\n)${field}")
    message(FATAL_ERROR "${deb}: no field matches '${field}' in\n${control}")
  endif()
endforeach()

run(dpkg-deb --extract "${deb}" "${DIR}/deb")
check_program(deb "${DIR}/deb/usr/bin/hoje")
run(${CMAKE_COMMAND} -E chdir "${DIR}" tar -xzf "${tgz}")
check_program(tar.gz "${DIR}/${TGZ_NAME}/bin/hoje")
message(STATUS "${deb} and ${tgz}: as expected")
