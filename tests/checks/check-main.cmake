# Checks that main cannot see what it is given: it declares its parameters
# without names, or none, and no third, so that its arguments, and past
# them the environment and the auxiliary vector, are out of its reach.
# The program reaches them otherwise only through names (getenv, environ,
# getauxval, program_invocation_name, ...) that the imports' allow-lists
# refuse.
#
#   cmake -DSOURCE=.../src/main.cpp -P check-main.cmake

cmake_minimum_required(VERSION 3.25)

file(READ "${SOURCE}" code)
string(REGEX REPLACE "//[^\n]*" "" code "${code}")
string(REGEX MATCHALL "(^|[^A-Za-z0-9_])main[ \t\r\n]*\\([^)]*\\)" definitions "${code}")
list(LENGTH definitions count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${SOURCE}: main is declared ${count} times, not once")
endif()
string(REGEX REPLACE ".*\\(([^)]*)\\)" "\\1" parameters "${definitions}")
string(REGEX REPLACE "[ \t\r\n]+" " " shown "${parameters}")
string(REPLACE " " "" parameters "${shown}")
if(NOT parameters MATCHES "^(|void|int,char\\*\\[\\]|int,char\\*\\*)$")
  message(FATAL_ERROR "${SOURCE}: main's parameters are (${shown}): they must have no names, "
    "and be two at most, int and char *[], so that main cannot read them")
endif()
message(STATUS "${SOURCE}: main's parameters are (${shown}), without names")
