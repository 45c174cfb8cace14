# Compresses a file as Debian wants it: best compression, and no name or
# time stamp in the header, so that the output depends on the input alone.
#
#   cmake -DGZIP=... -DIN=... -DOUT=... -P gzip.cmake

execute_process(COMMAND "${GZIP}" -9 -n -c
  INPUT_FILE "${IN}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "${GZIP} ${IN}: ${rc}")
endif()
