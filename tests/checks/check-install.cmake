# Installs build trees as a packager installs one, stripped, under a
# prefix and DESTDIR, and checks that each puts its files where its install
# folders (GNUInstallDirs's, relative to the prefix or absolute) say, and
# nothing else; that the program there is stripped, of its symbols and of
# the .comment and .note sections, and writes the text. It installs under
# the umask 002, as many users' shells have it: each file and each folder
# that it makes must still be open to all to read and to its owner alone
# to write (the program and the folders 755, the other files 644), as the
# install rules say whatever the umask leaves.
#
#   cmake -DTREES=tree|... -DCONFIG=... -DDIR=... [-DREADELF=...] -DTEXT=...
#         -P check-install.cmake
#
# DIR, made anew, receives each install, in a folder of its own.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/check-output.cmake)

set(prefix /opt/hoje)
file(REMOVE_RECURSE "${DIR}")
string(REPLACE "|" ";" trees "${TREES}")
set(n 0)
foreach(tree IN LISTS trees)
  math(EXPR n "${n} + 1")
  # The tree's install folders, as its dist.cmake names them.
  file(STRINGS "${tree}/dist.cmake" entries REGEX "^set\\(INSTALL_[A-Z]+ ")
  foreach(entry IN LISTS entries)
    string(REGEX MATCH "^set\\(INSTALL_([A-Z]+) \\[==\\[(.*)\\]==\\]\\)$" _ "${entry}")
    set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endforeach()
  set(expected "")
  foreach(file BINDIR/hoje MANDIR/man1/hoje.1.gz DOCDIR/copyright DOCDIR/changelog.gz)
    string(REGEX MATCH "^([A-Z]+)/(.*)$" _ "${file}")
    set(path "${${CMAKE_MATCH_1}}/${CMAKE_MATCH_2}")
    cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY "${prefix}" NORMALIZE)
    list(APPEND expected "${path}")
  endforeach()

  set(root "${DIR}/${n}")
  run(sh -c [[umask 002 && exec "$@"]] sh ${CMAKE_COMMAND} -E env "DESTDIR=${root}"
      ${CMAKE_COMMAND} --install "${tree}" --config "${CONFIG}" --prefix "${prefix}" --strip)
  file(GLOB_RECURSE found RELATIVE "${root}" "${root}/*")
  list(TRANSFORM found PREPEND "/")
  list(SORT found)
  list(SORT expected)
  if(NOT found STREQUAL expected)
    list(JOIN found "\n  " found)
    list(JOIN expected "\n  " expected)
    message(FATAL_ERROR "${tree}, installed under ${prefix}, installs\n  ${found}\nnot\n  ${expected}")
  endif()

  set(program "${BINDIR}/hoje")
  cmake_path(ABSOLUTE_PATH program BASE_DIRECTORY "${prefix}" NORMALIZE)
  # The modes of what it made: each folder under the prefix (and under
  # an absolute install folder outside it), each file.
  file(GLOB_RECURSE made LIST_DIRECTORIES true RELATIVE "${root}" "${root}/*")
  set(modes "")
  foreach(path IN LISTS made)
    set(want 644)
    if(IS_DIRECTORY "${root}/${path}" OR "/${path}" STREQUAL program)
      set(want 755)
    endif()
    run(stat -c %a "${root}/${path}")
    string(STRIP "${out}" mode)
    if(NOT mode STREQUAL want)
      string(APPEND modes "\n  ${mode} /${path} (not ${want})")
    endif()
  endforeach()
  if(modes)
    message(FATAL_ERROR "${tree}, installed under the umask 002, makes${modes}")
  endif()
  set(program "${root}${program}")
  if(READELF)
    require_stripped("${READELF}" "${program}" "${tree}, installed")
  endif()
  check_output("${DIR}/output" "${TEXT}" "${program}")
  message(STATUS "${tree} installs, stripped, where its folders say: ${BINDIR}, ${MANDIR}, ${DOCDIR}")
endforeach()
