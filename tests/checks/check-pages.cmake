# Checks that each segment that a program loads can be mapped on a kernel
# whose pages are PAGE bytes, the largest that its architecture's kernels
# use: aligned to a page at least, at an address that lies as far into its
# page as its offset in the file does. qemu's user mode maps a program on
# this machine's pages, and so cannot show a program that a kernel with
# larger pages refuses.
#
#   cmake -DREADELF=... -DFILE=... -DPAGE=bytes -P check-pages.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)

run("${READELF}" -lW "${FILE}")
string(REGEX MATCHALL "\n  LOAD +0x[0-9a-f]+ 0x[0-9a-f]+ 0x[0-9a-f]+ 0x[0-9a-f]+ 0x[0-9a-f]+ [RWE ]+ 0x[0-9a-f]+"
  lines "${out}")
if(NOT lines)
  message(FATAL_ERROR "${FILE}: readelf shows no segment that it loads:\n${out}")
endif()
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^\n  LOAD +(0x[0-9a-f]+) (0x[0-9a-f]+) .* (0x[0-9a-f]+)$" "\\1;\\2;\\3" fields "${line}")
  list(GET fields 0 offset)
  list(GET fields 1 address)
  list(GET fields 2 align)
  math(EXPR skew "(${address} - ${offset}) % ${PAGE}")
  if(align LESS PAGE OR NOT skew EQUAL 0)
    string(STRIP "${line}" line)
    math(EXPR align "${align}")
    message(FATAL_ERROR "${FILE}: a segment aligned to ${align} bytes, its address ${skew} bytes off its offset's place in a page, cannot be mapped on pages of ${PAGE} bytes: ${line}")
  endif()
endforeach()
list(LENGTH lines count)
message(STATUS "${FILE}: its ${count} segments map on pages of ${PAGE} bytes")
