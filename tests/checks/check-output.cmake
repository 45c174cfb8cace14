# Runs the program as a user would, and checks that it writes the text,
# byte for byte, to standard output, nothing to standard error, and exits
# 0: with no arguments and empty input, and with arguments and input that
# it must ignore (one of them another day's number, and its input another
# day's number and name).
#
#   cmake -DPROGRAM=word;... -DTEXT=... -DDIR=... -P check-output.cmake
#
# DIR, made anew, holds its files. Included, it defines check_output alone.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/days.cmake)

# check_output(DIR TEXT WORD...): runs the command WORD... both ways, in
# DIR, and stops the script unless it writes TEXT alone and exits 0.
function(check_output dir text)
  file(REMOVE_RECURSE "${dir}")
  file(WRITE "${dir}/empty" "")
  other_day("${text}" number name)
  file(WRITE "${dir}/input" "${number}\n${name}\n")
  string(HEX "${text}" expected)
  foreach(way "empty" "input;--help;-v;${number}")
    list(POP_FRONT way input)
    execute_process(COMMAND ${ARGN} ${way} WORKING_DIRECTORY "${dir}" INPUT_FILE "${dir}/${input}"
      OUTPUT_FILE "${dir}/out" ERROR_FILE "${dir}/err" RESULT_VARIABLE status)
    file(READ "${dir}/out" out HEX)
    file(READ "${dir}/err" err)
    if(NOT status STREQUAL "0" OR NOT out STREQUAL expected OR NOT err STREQUAL "")
      list(JOIN ARGN " " command)
      message(FATAL_ERROR "${command} ${way} (input: ${input}): status ${status}, "
        "standard output (hexadecimal) '${out}', not '${expected}' (the text that tests/expected.txt "
        "holds), standard error '${err}'")
    endif()
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  check_output("${DIR}" "${TEXT}" ${PROGRAM})
  message(STATUS "${PROGRAM} writes '${TEXT}', and nothing else, and exits 0")
endif()
