# Makes the Linux package of a build tree, and checks what it holds.
#
#   cmake -DBUILD=... -DCONFIG=... -DDIR=... -DPACKAGE=... -DVERSION=... -DCHANGELOG=...
#         -DREADELF=... -DTEXT=... [-DLAUNCHER=a,b] [-DREADME=...] [-DFORTIFY=ON|OFF]
#         -P check-packages.cmake
#
# DIR, made anew, receives PACKAGE, made by the tree's dist.cmake from what
# it has built (the target `dist` without its build): a
# Debian package (.deb), or a .tar.gz whose top folder bears its name. Made
# again, it must come out the same. It must hold this tree, with these
# files and modes, in the order of their names, all of it owned by root and
# dated at the newest entry of the changelog (or SOURCE_DATE_EPOCH); the
# program in it must be stripped, of its symbols and of the .comment and
# .note sections, and must run and write TEXT (under LAUNCHER, an emulator,
# where it is given). A .deb must depend on the C library, at the version that the
# file README names ("glibc 2.34", say), and its program must be hardened
# as check-hardening.cmake checks it (fortified where FORTIFY is on),
# whatever the tree's options. Every version that its files name is
# VERSION, the project's (or another thing's: helpers.cmake's
# require_versions).

cmake_minimum_required(VERSION 3.25)

set(files
  "-rwxr-xr-x bin/hoje"
  "-rw-r--r-- share/doc/hoje/changelog.gz"
  "-rw-r--r-- share/doc/hoje/copyright"
  "-rw-r--r-- share/man/man1/hoje.1.gz")
set(dirs bin share share/doc share/doc/hoje share/man share/man/man1)

include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)
# The date as tar -tv and dpkg-deb -c list it.
package_date(date "${CHANGELOG}" "%Y-%m-%d %H:%M")
# The listings give times in the local zone.
set(ENV{TZ} UTC)

# Compares a listing ("mode owner size date time path" lines, as tar -tv
# and dpkg-deb -c write them) with the expected tree under `top`.
function(check_tree listing top)
  set(expected "${files}")
  foreach(dir IN LISTS dirs)
    list(APPEND expected "drwxr-xr-x ${dir}/")
  endforeach()
  # The top folder itself.
  list(APPEND expected "drwxr-xr-x ")
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  set(found "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([^ ]+) +([^ ]+) +[0-9]+ ([0-9-]+ [0-9:]+) (.+)$")
      message(FATAL_ERROR "${PACKAGE}: a line of its listing is not as expected: ${line}")
    endif()
    set(mode "${CMAKE_MATCH_1}")
    set(owner "${CMAKE_MATCH_2}")
    set(dated "${CMAKE_MATCH_3}")
    set(path "${CMAKE_MATCH_4}")
    if(NOT owner MATCHES "^(root/root|0/0)$")
      message(FATAL_ERROR "${PACKAGE}: ${path} is owned by ${owner}")
    endif()
    if(NOT dated STREQUAL date)
      message(FATAL_ERROR "${PACKAGE}: ${path} is dated ${dated}, not ${date}")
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
  require_stripped("${READELF}" "${program}" "${PACKAGE}")
  string(REPLACE "," ";" launcher "${LAUNCHER}")
  run(${launcher} "${program}")
  if(NOT out STREQUAL TEXT)
    message(FATAL_ERROR "${PACKAGE}: ${program} wrote '${out}'")
  endif()
endfunction()

make_package("${BUILD}/dist.cmake" "${CONFIG}" "${DIR}")
get_filename_component(made "${package}" NAME)
if(NOT made STREQUAL PACKAGE)
  message(FATAL_ERROR "The tree made ${made}, not ${PACKAGE}")
endif()

if(PACKAGE MATCHES "\\.deb$")
  run(dpkg-deb --contents "${package}")
  check_tree("${out}" "./usr/")
  # Its control archive holds the control file and the sums alone: no
  # maintainer script, no conffile, no trigger; and the control file the
  # fields that a program's package needs, in dpkg's order, with the
  # version and the architecture of the package's name.
  run(${CMAKE_COMMAND} -E env TZ=UTC sh -c [[dpkg-deb --ctrl-tarfile "$1" | tar -tvf -]] sh "${package}")
  string(REGEX REPLACE " +[0-9]+ [0-9-]+ [0-9:]+ " " " members "${out}")
  string(REGEX REPLACE " +(root/root|0/0) " " " members "${members}")
  if(NOT members STREQUAL "drwxr-xr-x ./\n-rw-r--r-- ./control\n-rw-r--r-- ./md5sums\n")
    message(FATAL_ERROR "${package}: its control archive holds, beyond ./control and ./md5sums "
      "(644, root's):\n${out}")
  endif()
  run(dpkg-deb --field "${package}")
  string(REGEX MATCHALL "(^|\n)[A-Za-z-]+:" names "${out}")
  list(TRANSFORM names REPLACE "[\n:]" "")
  set(fields Package Version Architecture Maintainer Installed-Size Depends Section Priority Description)
  if(NOT names STREQUAL fields)
    message(FATAL_ERROR "${package}: its control fields are [${names}], expected [${fields}]")
  endif()
  string(REGEX MATCH "^hoje_([^_]+)_([^_]+)[.]deb$" _ "${PACKAGE}")
  set(arch "${CMAKE_MATCH_2}")
  if(NOT out MATCHES "\nVersion: ${CMAKE_MATCH_1}\n")
    message(FATAL_ERROR "${package}: its Version is not ${CMAKE_MATCH_1}:\n${out}")
  endif()
  if(NOT out MATCHES "\nArchitecture: ${arch}\n")
    message(FATAL_ERROR "${package}: its Architecture is not ${arch}:\n${out}")
  endif()
  run(dpkg-deb --field "${package}" Depends)
  if(NOT out MATCHES "^libc6 \\(>= ([0-9.]+)\\)\n$")
    message(FATAL_ERROR "${package}: depends on '${out}', not on a version of libc6")
  endif()
  set(glibc "glibc ${CMAKE_MATCH_1}")
  file(READ "${README}" readme)
  string(FIND "${readme}" "${glibc}" named)
  if(named EQUAL -1)
    message(FATAL_ERROR "${package} needs ${glibc}, which ${README} does not name")
  endif()
  run(dpkg-deb --extract "${package}" "${DIR}/deb")
  check_program("${DIR}/deb/usr/bin/hoje")
  require_versions("${package}" "${DIR}/deb" "${VERSION}")
  run(${CMAKE_COMMAND} -DREADELF=${READELF} -DFILE=${DIR}/deb/usr/bin/hoje -DFORTIFY=${FORTIFY}
      -P ${CMAKE_CURRENT_LIST_DIR}/check-hardening.cmake)
elseif(PACKAGE MATCHES "^(.+)\\.tar\\.gz$")
  set(top "${CMAKE_MATCH_1}")
  run(tar -tvzf "${package}")
  check_tree("${out}" "${top}/")
  run(${CMAKE_COMMAND} -E chdir "${DIR}" tar -xzf "${package}")
  check_program("${DIR}/${top}/bin/hoje")
  require_versions("${package}" "${DIR}/${top}" "${VERSION}")
else()
  message(FATAL_ERROR "PACKAGE must name a .deb or a .tar.gz: ${PACKAGE}")
endif()
message(STATUS "${package}: as expected")
