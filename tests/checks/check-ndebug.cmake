# Checks that NDEBUG changes nothing in the program: its source, with the
# headers it includes, comes out of the preprocessor the same with and
# without it. Release builds define it, and a packager's build of type
# None does not: the program the tests run is then the one packagers ship.
#
#   cmake -DCXX=... -DSOURCE=... -DDIR=... -P check-ndebug.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)

file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
run("${CXX}" -E -P -x c++ "${SOURCE}" -o "${DIR}/without.ii")
run("${CXX}" -E -P -x c++ -DNDEBUG "${SOURCE}" -o "${DIR}/with.ii")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${DIR}/without.ii" "${DIR}/with.ii"
  RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "${SOURCE} preprocesses to another program where NDEBUG is defined: "
    "compare ${DIR}/without.ii and ${DIR}/with.ii")
endif()
message(STATUS "${SOURCE}: the same program with and without NDEBUG")
