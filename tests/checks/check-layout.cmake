# Makes the package of a build tree configured with install folders of its
# own, and checks that it is the same, byte for byte, as EXPECT: the
# package lays its files out in its own folders, whatever the build's.
#
#   cmake -DSCRIPT=<tree>/dist.cmake -DDIR=... -DEXPECT=... -P check-layout.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)

make_package("${SCRIPT}" Release "${DIR}")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${package}" "${EXPECT}" RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "${package} and ${EXPECT} differ")
endif()
message(STATUS "${package} is ${EXPECT}, byte for byte")
