# Runs lintian on a package, and shows what it said: any tag that it shows
# fails, even the pedantic ones.
#
#   cmake -DLINTIAN=... -DPACKAGE=... -P check-lintian.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)

run("${LINTIAN}" --info --pedantic --fail-on error,warning,info,pedantic "${PACKAGE}")
message("${out}")
