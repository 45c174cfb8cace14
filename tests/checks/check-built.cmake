# Writes, or checks, the digest of the sources as a build tree last built
# them, so that a test run tests one build.
#
#   cmake -DLIST=... -DDIGEST=... -DTMP=... -DACTION=write|check|end -P check-built.cmake
#
# LIST names the files that go into the builds, a line each. write (at the
# end of each build) writes their SHA-256 sums to DIGEST; check (before the
# first test) fails, saying what to do, where they differ from DIGEST's:
# the tree has not been built since they changed, or its build was cut
# short.
#
# check also makes the test run the tree's only one, until end (after the
# last test): two runs at once would share the checks' folders and the
# wine prefix. The run's CTest, the parent of this script, is named in
# DIGEST.run; a run that finds another live CTest named there stops. One
# that was cut short leaves a name that no process has, and is ignored.

set(owner_file "${DIGEST}.run")
file(READ /proc/self/stat stat)
string(REGEX REPLACE "^[0-9]+ \\(.*\\) [A-Za-z] ([0-9]+) .*" "\\1" run "${stat}")
set(owner "")
if(EXISTS "${owner_file}")
  file(READ "${owner_file}" owner)
endif()
if(ACTION STREQUAL "end")
  # A run that was refused leaves the name of the run that holds the tree.
  if(owner STREQUAL run)
    file(REMOVE "${owner_file}")
  endif()
  return()
elseif(ACTION STREQUAL "check")
  if(NOT owner STREQUAL "" AND NOT owner STREQUAL run AND EXISTS "/proc/${owner}/cmdline")
    file(READ "/proc/${owner}/cmdline" command)
    if(command MATCHES "ctest")
      message(FATAL_ERROR "Another test run (ctest, process ${owner}) is running in this tree: "
        "wait for it to end, or run the tests in another build tree")
    endif()
  endif()
  file(WRITE "${owner_file}" "${run}")
  # The run's temporary folder, TMP, holds nothing of an earlier run that
  # was cut short, but the folder of wine's server, which may outlive it
  # for a while.
  file(GLOB left LIST_DIRECTORIES true "${TMP}/*")
  list(FILTER left EXCLUDE REGEX "/wine-[^/]*$")
  if(left)
    file(REMOVE_RECURSE ${left})
  endif()
  file(MAKE_DIRECTORY "${TMP}")
endif()

# (As UTF-8: by default, file(STRINGS) breaks a line at any byte that is
# not ASCII, as in a folder named ção.)
file(STRINGS "${LIST}" files ENCODING UTF-8)
set(sums "")
foreach(file IN LISTS files)
  set(sum "gone")
  if(EXISTS "${file}")
    file(SHA256 "${file}" sum)
  endif()
  string(APPEND sums "${sum}  ${file}\n")
endforeach()

if(ACTION STREQUAL "write")
  file(WRITE "${DIGEST}" "${sums}")
  return()
endif()
set(built "")
if(EXISTS "${DIGEST}")
  file(READ "${DIGEST}" built)
endif()
if(NOT sums STREQUAL built)
  string(REGEX MATCHALL "[^\n]+" now "${sums}")
  string(REGEX MATCHALL "[^\n]+" then "${built}")
  list(REMOVE_ITEM now ${then})
  list(TRANSFORM now REPLACE "^[^ ]+  " "")
  list(JOIN now "\n  " changed)
  message(FATAL_ERROR "The sources have changed since this tree was last built in full:\n  ${changed}\n"
    "Build it again (cmake --build --preset test, say), then run the tests: they test one build.")
endif()
message(STATUS "The tree is built from the sources as they are")
