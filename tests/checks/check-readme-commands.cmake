# Types the cmd.exe commands that a zip's README.txt gives into cmd.exe,
# under wine, in a copy of the zip's folder, as its reader would.
#
#   cmake -DDIR=... -DWORK=... -DTEXT=... -DWINE=a|b|... -P check-readme-commands.cmake
#
# DIR is the zip's folder, unpacked; WORK, made anew, receives its copy;
# WINE runs a Windows program ("|" between its words). A command is a
# line "in cmd.exe:" gives, or an indented line that starts with "cmd ".
# What cmd.exe writes may hold its banner, its prompts, the commands
# (where it echoes them) and the text alone, the text with the next prompt
# on a line of its own (which README.txt says), and the file that a
# command writes the text to holds it, byte for byte. (wine's certutil
# hashes nothing: that command is typed, not checked.)

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)

file(READ "${DIR}/README.txt" readme)
string(REPLACE "\r" "" readme "${readme}")
string(REGEX MATCHALL "\n    (in cmd\\.exe: +[^\n]+|cmd [^\n]+)" lines "${readme}")
set(typed "")
set(typed_lines "")
set(files "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^\n    (in cmd\\.exe: +)?" "" command "${line}")
  string(APPEND typed "${command}\r\n")
  list(APPEND typed_lines "${command}")
  if(command MATCHES "> *([^ \"]+)")
    list(APPEND files "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT typed MATCHES "^hoje\\.exe\r\n" OR NOT files)
  message(FATAL_ERROR "${DIR}/README.txt: no command runs hoje.exe, and another keeps its text in a file:\n${typed}")
endif()
file(WRITE "${WORK}.commands" "${typed}exit\r\n")

file(REMOVE_RECURSE "${WORK}")
file(COPY "${DIR}/" DESTINATION "${WORK}")
string(REPLACE "|" ";" wine "${WINE}")
execute_process(COMMAND ${wine} cmd WORKING_DIRECTORY "${WORK}" INPUT_FILE "${WORK}.commands"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "cmd.exe, given\n${typed}exited ${status}, saying\n${out}${err}")
endif()
# (execute_process gives CR LF as LF.)
set(prompt "[A-Z]:\\\\[^\r\n>]*>")
# (A cmd.exe that echoes what it reads puts the command after its prompt.)
if(NOT out MATCHES "${prompt}(hoje\\.exe\r?\n)?${TEXT}\r?\n${prompt}")
  message(FATAL_ERROR "cmd.exe did not start its next prompt on a line of its own after the text:\n${out}")
endif()
# Each line, after the prompt that starts it, is empty, the banner, a
# command or the text.
string(REPLACE ";" "," lines "${out}")
string(REGEX REPLACE "\r?\n" ";" lines "${lines}")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^${prompt}" "" line "${line}")
  if(NOT line STREQUAL "" AND NOT line MATCHES "^Microsoft Windows [0-9.]+$" AND
      NOT line IN_LIST typed_lines AND NOT line STREQUAL "exit" AND NOT line STREQUAL TEXT)
    message(FATAL_ERROR "cmd.exe, given\n${typed}wrote more than its prompts, the commands and the text: "
      "'${line}', in\n${out}")
  endif()
endforeach()
foreach(file IN LISTS files)
  if(NOT EXISTS "${WORK}/${file}")
    message(FATAL_ERROR "${file}: not written by\n${typed}")
  endif()
  file(READ "${WORK}/${file}" kept HEX)
  string(HEX "${TEXT}" expected)
  string(TOLOWER "${expected}" expected)
  if(NOT kept STREQUAL expected)
    message(FATAL_ERROR "${file} holds (in hex) ${kept}, not the text")
  endif()
endforeach()
message(STATUS "${DIR}/README.txt: its cmd.exe commands do what it says")
