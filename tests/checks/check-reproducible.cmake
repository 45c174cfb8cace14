# Builds the program again, and checks that it comes out the same.
#
#   cmake -DSOURCE=... -DDIR=... -DFILE=... [-DPRESET=...] [-DBUILD_TYPE=...]
#         [-DCACHE=...] -P check-reproducible.cmake
#
# FILE is the program as built before; DIR, made anew, is a folder of
# another name and depth where the sources are built again as FILE was:
# from the configure preset PRESET, or with the build type (Release unless
# given) and the cache entries that the script CACHE sets (cmake -C). The
# two must be the same, byte for byte: nothing of the time or the folder of
# a build may go into it. The tree is built whole, for the checks that
# install it or make its package.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)

if(NOT BUILD_TYPE)
  set(BUILD_TYPE Release)
endif()
# (Its tests are not built, unless the cache script CACHE asks for them.)
set(options -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
if(CACHE)
  list(APPEND options -C "${CACHE}")
else()
  list(APPEND options -DBUILD_TESTING=OFF)
endif()
if(PRESET)
  set(options --preset "${PRESET}")
endif()

# Built at another clock's time and in another zone: a day not the first
# build's, and a SOURCE_DATE_EPOCH that the build must not take for its
# own dates (they are the changelog's).
set(ENV{SOURCE_DATE_EPOCH} 86400)
set(ENV{TZ} LINT-14)
# (A user's configure, whatever parts the caller's run requires.)
foreach(part WINDOWS STATIC FAKETIME PACKAGES)
  unset(ENV{HOJE_REQUIRE_${part}})
endforeach()
file(REMOVE_RECURSE "${DIR}")
run(${CMAKE_COMMAND} -S "${SOURCE}" -B "${DIR}" ${options})
run(${CMAKE_COMMAND} --build "${DIR}")
get_filename_component(name "${FILE}" NAME)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${FILE}" "${DIR}/${name}"
  RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "${FILE} and ${DIR}/${name} differ")
endif()
message(STATUS "${FILE} and ${DIR}/${name} are the same")
