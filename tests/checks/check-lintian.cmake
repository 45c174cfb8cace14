# Runs lintian on a package, and shows what it said: any tag that it shows
# fails, even the pedantic ones.
#
#   cmake -DLINTIAN=... -DPACKAGE=... -P check-lintian.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/helpers.cmake)

set(command "${LINTIAN}" --info --pedantic --fail-on error,warning,info,pedantic "${PACKAGE}")
# Lintian cannot read back what it unpacked under a temporary folder whose
# path is not ASCII (it encodes the path twice): there, its files go to a
# folder of its own under /tmp, removed after it. (run tells a tool gone
# since the last configure by the first word, here sh.)
if(NOT "$ENV{TMPDIR}" MATCHES "^[ -~]*$")
  if(NOT EXISTS "${LINTIAN}")
    skip("${LINTIAN} is gone since the last configure")
  endif()
  set(command sh -c [[dir=$(mktemp -d /tmp/hoje-lintian-XXXXXX) || exit
TMPDIR=$dir "$@"
status=$?
rm -rf "$dir"
exit $status]] sh ${command})
endif()
run(${command})
message("${out}")
