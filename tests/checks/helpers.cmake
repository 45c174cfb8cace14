# Helpers for the check scripts, which include this file.

# The tools that the checks read (binutils, tar, dpkg, zipinfo) speak the
# caller's language, and fail on a path that the caller's character set
# cannot hold: they run in one UTF-8 locale whatever the caller's, and
# without the message catalogue that LANGUAGE would pick over it.
set(ENV{LC_ALL} C.UTF-8)
unset(ENV{LANGUAGE})

# Nothing of the caller's git setup reaches the checks: no configuration of
# the user's or the system's (hooks, templates, attributes), and none of
# git's variables that a hook running the tests, or git -c, would set;
# only the folders that the user trusts (safe.directory), so that git
# reads a checkout that another user owns as the user's git does: in a
# configuration of their own, since git passes no other to the git that
# a clone of a local checkout starts. (A script that runs git is given it
# as GIT.)
set(trusted "")
if(DEFINED GIT)
  execute_process(COMMAND ${GIT} config --get-all safe.directory
    OUTPUT_VARIABLE safe OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REPLACE "\n" ";" safe "${safe}")
  foreach(folder IN LISTS safe)
    string(APPEND trusted "[safe]\n\tdirectory = \"${folder}\"\n")
  endforeach()
endif()
set(ENV{GIT_CONFIG_NOSYSTEM} 1)
set(ENV{GIT_CONFIG_GLOBAL} /dev/null)
if(trusted)
  set(tmp "$ENV{TMPDIR}")
  if(tmp STREQUAL "")
    set(tmp /tmp)
  endif()
  string(MD5 name "${trusted}")
  string(RANDOM LENGTH 12 partial)
  file(WRITE "${tmp}/hoje-git-${partial}" "${trusted}")
  file(RENAME "${tmp}/hoje-git-${partial}" "${tmp}/hoje-git-${name}")
  set(ENV{GIT_CONFIG_GLOBAL} "${tmp}/hoje-git-${name}")
endif()
foreach(variable GIT_DIR GIT_WORK_TREE GIT_INDEX_FILE GIT_OBJECT_DIRECTORY GIT_COMMON_DIR
    GIT_TEMPLATE_DIR GIT_CONFIG GIT_CONFIG_PARAMETERS GIT_CONFIG_COUNT GIT_ATTR_SOURCE)
  unset(ENV{${variable}})
endforeach()

# skip(REASON): stops the script, as skipped: own_group, which runs every
# check, reads the reason from the file HOJE_SKIP_FILE names, and exits
# 77, which CTest takes as a skip.
function(skip reason)
  if(DEFINED ENV{HOJE_SKIP_FILE})
    file(WRITE "$ENV{HOJE_SKIP_FILE}" "${reason}")
  endif()
  message(FATAL_ERROR "skipped: ${reason}")
endfunction()

# run(COMMAND [ARG...]): runs the command, stops the script with its output
# unless it succeeds, and sets `out` in the caller to what it wrote
# (standard output and standard error together). A tool found at configure
# time and gone since makes the check skipped, not failed.
function(run)
  list(GET ARGN 0 tool)
  if(IS_ABSOLUTE "${tool}" AND NOT EXISTS "${tool}")
    skip("${tool} is gone since the last configure")
  endif()
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command}: ${rc}\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# make_package(SCRIPT CONFIG DIR): makes a package with a build tree's
# script SCRIPT (dist.cmake or dist-source.cmake, packaging/packaging.cmake),
# in its configuration CONFIG, from what the tree has built: in a time zone
# far from UTC, and under a umask that leaves folders open to their owner
# alone, so that the checks of its members' dates and modes see what a
# packager's zone or umask would change. (That two packagings, at two
# times, give the same bytes is package.release's check.) DIR, made anew,
# receives the package; sets `package` in the caller to its path there.
function(make_package script config dir)
  file(REMOVE_RECURSE "${dir}")
  run(sh -c [[umask 077 && exec "$@"]] sh ${CMAKE_COMMAND} -E env TZ=JST-9
      ${CMAKE_COMMAND} -DCONFIG=${config} -DOUT=${dir}/made -P "${script}")
  file(GLOB made RELATIVE "${dir}/made" "${dir}/made/*")
  list(LENGTH made count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${script} made [${made}], not one package")
  endif()
  file(RENAME "${dir}/made/${made}" "${dir}/${made}")
  set(package "${dir}/${made}" PARENT_SCOPE)
endfunction()

# package_date(VAR CHANGELOG FORMAT): sets VAR to the date and time, in
# UTC and in the string(TIMESTAMP) FORMAT, at which every member of a
# package is dated: SOURCE_DATE_EPOCH where it is set, else the newest
# entry of the changelog.
function(package_date var changelog format)
  include(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../../packaging/changelog.cmake)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  else()
    changelog_date(epoch "${changelog}")
  endif()
  changelog_timestamp(date ${epoch} "${format}")
  set(${var} "${date}" PARENT_SCOPE)
endfunction()

# require_stripped(READELF PROGRAM WHAT): stops the script unless the ELF
# program PROGRAM has no symbol table, no .comment and no .note section, as
# a stripped install leaves it; WHAT names it in the message.
function(require_stripped readelf program what)
  run("${readelf}" -S -W "${program}")
  if(out MATCHES "[ \t](\\.symtab|\\.comment|\\.note)[ \t]")
    message(FATAL_ERROR "${what}: ${program} is not stripped: it has ${CMAKE_MATCH_1}")
  endif()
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

# require_versions(WHAT DIR VERSION): stops the script unless every
# version that a file under DIR names (a gzip file's text, a program's
# strings, in ASCII and in UTF-16) is VERSION, in three parts or Windows's
# four; or another thing's, that what comes before it names: a C library
# symbol's, a format's, Windows' or PowerShell's. A changelog's entries
# after its first are its history, and are not read.
function(require_versions what dir version)
  set(others "(GLIBC_|copyright-format/|xml version=\"|manifestVersion=\"|Windows |PowerShell )$")
  file(GLOB_RECURSE files LIST_DIRECTORIES false "${dir}/*")
  foreach(file IN LISTS files)
    set(read "${file}")
    if(file MATCHES "\\.gz$")
      run(gzip -dc "${file}")
      set(read "${dir}.text")
      file(WRITE "${read}" "${out}")
    endif()
    file(STRINGS "${read}" ascii)
    file(STRINGS "${read}" wide ENCODING UTF-16LE REGEX "[0-9]\\.[0-9]")
    get_filename_component(name "${file}" NAME)
    set(lines "")
    foreach(line IN LISTS ascii)
      if(line MATCHES "^ -- " AND name MATCHES "^changelog")
        break()
      endif()
      list(APPEND lines "${line}")
    endforeach()
    # (In a program's strings, which hold bytes of code too, a version has
    # three parts at least, as the project's has.)
    set(shape "[0-9]+(\\.[0-9]+)+")
    if(name MATCHES "^hoje(\\.exe)?$")
      set(shape "[0-9]+\\.[0-9]+(\\.[0-9]+)+")
    endif()
    foreach(line IN LISTS lines wide)
      while(line MATCHES "^(.*[^0-9.]|)(${shape})")
        set(before "${CMAKE_MATCH_1}")
        set(found "${CMAKE_MATCH_2}")
        if(NOT found STREQUAL version AND NOT found STREQUAL "${version}.0" AND NOT before MATCHES "${others}")
          file(RELATIVE_PATH path "${dir}" "${file}")
          message(FATAL_ERROR "${what}: ${path} names version ${found}, not ${version}: ${line}")
        endif()
        set(line "${before}")
      endwhile()
    endforeach()
  endforeach()
  file(REMOVE "${dir}.text")
endfunction()
