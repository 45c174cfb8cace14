# Helpers for the check scripts.

# The tools that the checks read (binutils, tar, dpkg, zipinfo) speak the
# caller's language, and fail on a path that the caller's character set
# cannot hold: they run in one UTF-8 locale whatever the caller's, and
# without the message catalogue that LANGUAGE would pick over it.
set(ENV{LC_ALL} C.UTF-8)
unset(ENV{LANGUAGE})

# run(COMMAND [ARG...]): runs the command, stops the script with its output
# unless it succeeds, and sets `out` in the caller to what it wrote
# (standard output and standard error together). A tool found at configure
# time and gone since makes the check skipped, not failed: the tests take
# the message below as a skip.
function(run)
  list(GET ARGN 0 tool)
  if(IS_ABSOLUTE "${tool}" AND NOT EXISTS "${tool}")
    message(FATAL_ERROR "skipped: ${tool} is gone since the last configure")
  endif()
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command}: ${rc}\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# make_package(BUILD CONFIG TARGET FILE DIR): makes a package with the
# target TARGET of a build tree (BUILD, in its configuration CONFIG), which
# writes it to BUILD/FILE, twice: the second time a second or more later, in
# another time zone and under a umask that leaves folders open to their
# owner alone. It stops the script unless the two are the same, byte for
# byte: nothing of the time, the zone or the umask of a packaging may go
# into it. DIR, made anew, receives the package; sets `package` in the
# caller to its path there.
function(make_package build config target file dir)
  file(REMOVE_RECURSE "${dir}")
  set(make ${CMAKE_COMMAND} --build "${build}" --config "${config}" --target ${target})
  run(${CMAKE_COMMAND} -E env TZ=UTC0 ${make})
  file(COPY "${build}/${file}" DESTINATION "${dir}/first")
  execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
  run(sh -c [[umask 077 && exec "$@"]] sh ${CMAKE_COMMAND} -E env TZ=JST-9 ${make})
  get_filename_component(name "${file}" NAME)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${dir}/first/${name}" "${build}/${file}"
    RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${name}, made a second apart in two time zones and under two umasks, differs")
  endif()
  file(COPY "${build}/${file}" DESTINATION "${dir}")
  set(package "${dir}/${name}" PARENT_SCOPE)
endfunction()

# package_date(VAR CHANGELOG FORMAT): sets VAR to the date and time, in
# UTC and in the string(TIMESTAMP) FORMAT, at which every member of a
# package is dated: SOURCE_DATE_EPOCH where it is set, else the newest
# entry of the changelog.
function(package_date var changelog format)
  if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    include(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../packaging/changelog.cmake)
    changelog_date(epoch "${changelog}")
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  endif()
  # string(TIMESTAMP) gives the time SOURCE_DATE_EPOCH sets.
  string(TIMESTAMP date "${format}" UTC)
  set(${var} "${date}" PARENT_SCOPE)
endfunction()

# require_sorted(WHAT PATH...): stops the script unless the paths of an
# archive's members come in the order of their names, the one order that
# no file system decides.
function(require_sorted what)
  set(sorted "${ARGN}")
  list(SORT sorted)
  if(NOT sorted STREQUAL "${ARGN}")
    list(JOIN ARGN "\n  " members)
    message(FATAL_ERROR "${what}: its members are not in the order of their names:\n  ${members}")
  endif()
endfunction()

# Run as a script (cmake -DCOMMAND=a;b -P run.cmake), it runs COMMAND, and
# shows what it wrote.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED COMMAND)
  run(${COMMAND})
  message("${out}")
endif()
