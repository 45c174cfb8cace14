# Makes the source package of a build tree, and checks it.
#
#   cmake -DBUILD=... -DCONFIG=... -DDIR=... -DNAME=... -DGIT=... -DSOURCE=...
#         -DTEXT=... -P check-source.cmake
#
# DIR, made anew, receives NAME.tar.gz, made by the tree's
# dist-source.cmake (the target `dist_source`). It must hold exactly the files of the commit that the checkout SOURCE has
# out, in a folder NAME, and the README's first command, run in that
# folder, must build the program and run it. Its files must have LF line
# ends and the modes 644 or 755, its folders 755, and it must come out the
# same under a git configuration of the packager's that converts line ends,
# adds attributes and sets another tar umask. Made from a clone with
# changes that are not committed, and attributes in its .git/info, it must
# hold the commit alone, as committed, and say that it leaves the changes
# out.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)

make_package("${BUILD}/dist-source.cmake" "${CONFIG}" "${DIR}")

# check_files(PACKAGE CHECKOUT): the package holds the files of the
# checkout's commit, in the order of their names, in the folder NAME.
function(check_files package checkout)
  run(tar -tzf "${package}")
  string(REGEX MATCHALL "[^\n]+" entries "${out}")
  require_sorted("${package}" ${entries})
  set(found "")
  foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^${NAME}/")
      message(FATAL_ERROR "${package}: ${entry} is outside ${NAME}/")
    endif()
    if(NOT entry MATCHES "/$")
      string(REGEX REPLACE "^${NAME}/" "" entry "${entry}")
      list(APPEND found "${entry}")
    endif()
  endforeach()
  run("${GIT}" -C "${checkout}" -c core.quotePath=false ls-tree -r --name-only HEAD)
  string(REGEX MATCHALL "[^\n]+" committed "${out}")
  list(SORT committed)
  if(NOT found STREQUAL committed)
    set(extra "${found}")
    list(REMOVE_ITEM extra ${committed})
    set(missing "${committed}")
    list(REMOVE_ITEM missing ${found})
    message(FATAL_ERROR "${package}: holds [${extra}] that are not in the commit, lacks [${missing}]")
  endif()
endfunction()
check_files("${package}" "${SOURCE}")

# Modes and line ends as committed, as tar lists and unpacks them.
run(tar -tvzf "${package}")
string(REGEX MATCHALL "[^\n]+" entries "${out}")
foreach(entry IN LISTS entries)
  if(NOT entry MATCHES "^(-rw-r--r--|-rwxr-xr-x|drwxr-xr-x) ")
    message(FATAL_ERROR "${package}: not 644, 755 or a folder 755: ${entry}")
  endif()
endforeach()
run(tar -xzOf "${package}")
string(FIND "${out}" "\r" cr)
if(NOT cr EQUAL -1)
  message(FATAL_ERROR "${package}: a file has a CR line end")
endif()

# The packager's git configuration changes nothing (the folders the user
# trusts kept).
set(config "${DIR}/gitconfig")
file(WRITE "${DIR}/gitattributes" "* text eol=crlf\n")
file(WRITE "${config}" "[core]\n\tautocrlf = true\n\teol = crlf\n\tattributesFile = ${DIR}/gitattributes\n[tar]\n\tumask = user\n${trusted}")
set(make_source ${CMAKE_CURRENT_LIST_DIR}/../../packaging/make-source-package.cmake)
run(sh -c [[umask 002 && exec "$@"]] sh ${CMAKE_COMMAND} -E env GIT_CONFIG_GLOBAL=${config}
    ${CMAKE_COMMAND} -DSOURCE=${SOURCE} -DNAME=${NAME} -DOUT=${DIR}/configured -P ${make_source})
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${package}" "${DIR}/configured/${NAME}.tar.gz"
  RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "${NAME}.tar.gz differs when git's configuration sets core.autocrlf, core.eol, core.attributesFile and tar.umask")
endif()

# The README's first command builds and runs the program from the package.
run(${CMAKE_COMMAND} -E chdir "${DIR}" tar -xzf "${package}")
set(tree "${DIR}/${NAME}")
file(READ "${tree}/README.md" readme)
if(NOT readme MATCHES "\n    (cmake --preset [^\n]+)\n")
  message(FATAL_ERROR "${tree}/README.md: no command to build and run the program")
endif()
set(command "${CMAKE_MATCH_1}")
run(${CMAKE_COMMAND} -E chdir "${tree}" sh -c "${command}")
string(LENGTH "${out}" length)
string(LENGTH "${TEXT}" text_length)
set(last "")
if(length GREATER_EQUAL text_length)
  math(EXPR from "${length} - ${text_length}")
  string(SUBSTRING "${out}" ${from} -1 last)
endif()
if(NOT last STREQUAL TEXT)
  # The package holds the commit: work not committed is not in it, and
  # the text the tests expect may be that work's.
  execute_process(COMMAND "${GIT}" -C "${SOURCE}" status --porcelain --untracked-files=no
    OUTPUT_VARIABLE uncommitted ERROR_QUIET)
  string(REGEX MATCH "[^\n]*$" wrote "${out}")
  if(uncommitted)
    message(FATAL_ERROR "the source package holds the commit, and the checkout has changes that "
      "are not committed, which it leaves out:\n${uncommitted}"
      "Commit them to test them here. (The program wrote '${wrote}', not '${TEXT}'.)")
  endif()
  message(FATAL_ERROR "${command}, in ${tree}, ended with '${out}'")
endif()

# A clone with a changed file and a new file, both staged: the package holds
# neither, and says why. Its own git folder's attributes, which no commit
# holds, would convert line ends and leave the tests out: they change
# nothing either.
set(clone "${DIR}/clone")
run("${GIT}" clone --quiet --no-hardlinks "${SOURCE}" "${clone}")
file(WRITE "${clone}/.git/info/attributes" "* text eol=crlf\ntests/** export-ignore\n")
file(APPEND "${clone}/LICENSE" "not committed\n")
file(WRITE "${clone}/notes.txt" "not committed\n")
run("${GIT}" -C "${clone}" add LICENSE notes.txt)
run(${CMAKE_COMMAND} -DSOURCE=${clone} -DNAME=${NAME} -DOUT=${DIR}/from-clone -P ${make_source})
if(NOT out MATCHES "not in it" OR NOT out MATCHES "LICENSE" OR NOT out MATCHES "notes.txt")
  message(FATAL_ERROR "The source package of a clone with staged changes does not name them:\n${out}")
endif()
check_files("${DIR}/from-clone/${NAME}.tar.gz" "${clone}")
run(tar -xzOf "${DIR}/from-clone/${NAME}.tar.gz")
string(FIND "${out}" "\r" cr)
if(NOT cr EQUAL -1)
  message(FATAL_ERROR "The source package of a clone takes CR line ends from its .git/info/attributes")
endif()
run(tar -xzOf "${DIR}/from-clone/${NAME}.tar.gz" "${NAME}/LICENSE")
set(packed "${out}")
run("${GIT}" -C "${clone}" show HEAD:LICENSE)
if(NOT packed STREQUAL out)
  message(FATAL_ERROR "The source package of a clone holds its LICENSE as changed, not as committed")
endif()
message(STATUS "${package}: the files of the commit, whatever git's configuration; '${command}' builds and runs the program; changes not committed stay out, and are named")
