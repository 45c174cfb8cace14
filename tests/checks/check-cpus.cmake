# Runs a program of another architecture under qemu's user mode on each
# CPU that its row of the table of builds names, the oldest that it claims
# to run on and the newest qemu offers: on each, it must write TEXT and
# exit 0. qemu hands it no library that the caller preloads.
#
#   cmake -DQEMU=... -DCPUS=a,b -DFILE=... -DTEXT=... -P check-cpus.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)

string(REPLACE "," ";" cpus "${CPUS}")
foreach(cpu IN LISTS cpus)
  execute_process(COMMAND "${QEMU}" -U LD_PRELOAD -cpu ${cpu} "${FILE}" INPUT_FILE /dev/null
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 60)
  if(NOT status EQUAL 0 OR NOT out STREQUAL TEXT OR NOT err STREQUAL "")
    message(FATAL_ERROR "${FILE}, CPU ${cpu} (${QEMU}): wrote '${out}', exited ${status}, said '${err}'")
  endif()
  message(STATUS "${FILE}, CPU ${cpu}: as expected")
endforeach()
