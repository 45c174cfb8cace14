# Makes the source package of a build tree, and checks it.
#
#   cmake -DCPACK=... -DCONFIG=.../CPackSourceConfig.cmake -DDIR=... -DNAME=...
#         -DGIT=... -DSOURCE=... -P check-source.cmake
#
# DIR, made anew, receives NAME.tar.gz; made again a second later, it must
# come out the same. It must hold exactly the files that git tracks in the
# checkout SOURCE, in a folder NAME, and the README's first command, run in
# that folder, must build the program and run it.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

make_package("${CPACK}" "${CONFIG}" "${DIR}" "${NAME}.tar.gz")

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
run("${GIT}" -C "${SOURCE}" -c core.quotePath=false ls-files)
string(REGEX MATCHALL "[^\n]+" tracked "${out}")
list(SORT tracked)
if(NOT found STREQUAL tracked)
  set(extra "${found}")
  list(REMOVE_ITEM extra ${tracked})
  set(missing "${tracked}")
  list(REMOVE_ITEM missing ${found})
  message(FATAL_ERROR "${package}: holds [${extra}] that git does not track, lacks [${missing}]")
endif()

run(${CMAKE_COMMAND} -E chdir "${DIR}" tar -xzf "${package}")
set(tree "${DIR}/${NAME}")
file(READ "${tree}/README.md" readme)
if(NOT readme MATCHES "\n    (cmake --preset [^\n]+)\n")
  message(FATAL_ERROR "${tree}/README.md: no command to build and run the program")
endif()
set(command "${CMAKE_MATCH_1}")
run(${CMAKE_COMMAND} -E chdir "${tree}" sh -c "${command}")
if(NOT out MATCHES "Hoje e quinta !$")
  message(FATAL_ERROR "${command}, in ${tree}, ended with '${out}'")
endif()
message(STATUS "${package}: the files that git tracks; '${command}' builds and runs the program")
