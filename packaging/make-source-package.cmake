# Makes the source package: the commit that the checkout has out, as git
# archive writes it, compressed by gzip with no name or time in its header
# (the target `dist_source`, through the tree's dist-source.cmake,
# packaging.cmake).
#
#   cmake -DSOURCE=... -DNAME=... -DOUT=... -P make-source-package.cmake
#
# OUT, made anew, receives NAME.tar.gz, whose files are in a folder NAME,
# dated at the commit's time, as git archive dates them. Changes not
# committed are not in it: it says so, and names them.
#
# The files are the commit's bytes, with LF line ends as committed, files
# 644 (755 where executable) and folders 755, whatever the git
# configuration of the packager says: no line-end conversion, no
# attributes but the commit's own (none of the user's, the system's or the
# checkout's .git/info), no tar umask or filter of theirs.

cmake_minimum_required(VERSION 3.25)

find_program(GIT git)
find_program(GZIP gzip)
if(NOT GIT OR NOT GZIP)
  message(FATAL_ERROR "The source package cannot be made: git or gzip not found (Debian: git, gzip)")
endif()

execute_process(COMMAND "${GIT}" -C "${SOURCE}" status --porcelain --untracked-files=no
  OUTPUT_VARIABLE changes RESULT_VARIABLE rc ERROR_VARIABLE error)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The source package is made from a git checkout, and git cannot read ${SOURCE}:\n${error}")
endif()
if(changes)
  message(WARNING "The source package holds the commit alone; these changes are not in it:\n${changes}")
endif()

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")

# git archive reads the attributes of the checkout's own git folder too
# (.git/info/attributes), which no commit holds: the commit is archived
# from a repository of its own, empty but for the checkout's objects,
# which it borrows (objects/info/alternates), so that only the attributes
# that the commit holds apply.
execute_process(COMMAND "${GIT}" -C "${SOURCE}" rev-parse --verify "HEAD^{commit}"
  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${GIT}" -C "${SOURCE}" rev-parse --path-format=absolute --git-path objects
  OUTPUT_VARIABLE objects OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(bare "${OUT}/commit.git")
execute_process(COMMAND "${GIT}" init --quiet --bare --template= "${bare}" COMMAND_ERROR_IS_FATAL ANY)
file(WRITE "${bare}/objects/info/alternates" "${objects}\n")
set(ENV{GIT_ATTR_NOSYSTEM} 1)
execute_process(
  COMMAND "${GIT}" "--git-dir=${bare}" -c core.autocrlf=false -c core.eol=lf
          -c core.attributesFile=/dev/null -c tar.umask=0022
          archive --format=tar "--prefix=${NAME}/" ${commit}
  COMMAND "${GZIP}" -9 -n
  OUTPUT_FILE "${OUT}/${NAME}.tar.gz" RESULT_VARIABLE status)
file(REMOVE_RECURSE "${bare}")
if(NOT status STREQUAL "0")
  file(REMOVE "${OUT}/${NAME}.tar.gz")
  message(FATAL_ERROR "git archive of ${commit} failed: ${status}")
endif()
message(STATUS "${OUT}/${NAME}.tar.gz")
