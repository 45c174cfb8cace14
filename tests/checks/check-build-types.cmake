# Builds the program in each build type that a user may configure, and
# checks each against what that type promises, as fixed here: a configure
# that names none is a release build, the same bytes as Release; every one
# writes the text; a hardened build is hardened in every type, its calls
# fortified in the optimised ones (Release, RelWithDebInfo, MinSizeRel)
# where the compiler is GCC.
#
#   cmake -DSOURCE=... -DDIR=... -DGENERATOR=... -DCOMPILER=... -DGNU=ON|OFF
#         -DHARDENING=ON|OFF -DREADELF=... -DTEXT=... -P check-build-types.cmake
#
# DIR, made anew, holds a tree of each type. Only the program is built.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/check-output.cmake)

file(REMOVE_RECURSE "${DIR}")
set(fortified Release RelWithDebInfo MinSizeRel)
foreach(type plain None Debug Release RelWithDebInfo MinSizeRel)
  set(tree "${DIR}/${type}")
  set(options -DBUILD_TESTING=OFF "-DCMAKE_CXX_COMPILER=${COMPILER}" -DHOJE_HARDENING=${HARDENING})
  if(NOT type STREQUAL "plain")
    list(APPEND options -DCMAKE_BUILD_TYPE=${type})
  endif()
  run(${CMAKE_COMMAND} -S "${SOURCE}" -B "${tree}" -G "${GENERATOR}" ${options})
  run(${CMAKE_COMMAND} --build "${tree}" --target hoje)
  check_output("${tree}/output" "${TEXT}" "${tree}/hoje")
  if(HARDENING AND READELF)
    set(fortify OFF)
    if(GNU AND (type IN_LIST fortified OR type STREQUAL "plain"))
      set(fortify ON)
    endif()
    run(${CMAKE_COMMAND} -DREADELF=${READELF} -DFILE=${tree}/hoje -DFORTIFY=${fortify}
        -DHARDENING=${HARDENING} -P ${CMAKE_CURRENT_LIST_DIR}/check-hardening.cmake)
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${DIR}/plain/hoje" "${DIR}/Release/hoje"
  RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "a configure that names no build type builds another program than Release's")
endif()
message(STATUS "each build type builds a program that writes the text, hardened as its type promises")
