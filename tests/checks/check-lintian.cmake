# Runs lintian on a package, and shows what it said: any tag that it shows
# fails, even the pedantic ones.
#
#   cmake -DLINTIAN=... -DPACKAGE=... -P check-lintian.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${LINTIAN}")
  message(FATAL_ERROR "skipped: ${LINTIAN} is gone since the last configure")
endif()

# Lintian cannot read back what it unpacked under a temporary folder whose
# path is not ASCII (it encodes the path twice): there, its files go to a
# folder of its own under /tmp, removed after it.
set(env "")
set(own "")
if(NOT "$ENV{TMPDIR}" MATCHES "^[ -~]*$")
  string(RANDOM LENGTH 12 id)
  set(own "/tmp/hoje-lintian-${id}")
  file(MAKE_DIRECTORY "${own}")
  set(env ${CMAKE_COMMAND} -E env "TMPDIR=${own}")
endif()
set(command "${LINTIAN}" --info --pedantic --fail-on error,warning,info,pedantic "${PACKAGE}")
execute_process(COMMAND ${env} ${command} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(own)
  file(REMOVE_RECURSE "${own}")
endif()
if(NOT rc EQUAL 0)
  list(JOIN command " " command)
  message(FATAL_ERROR "${command}: ${rc}\n${out}")
endif()
message("${out}")
