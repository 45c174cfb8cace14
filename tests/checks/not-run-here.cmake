# Says what this machine lacks, and so what the test run did not run: a
# line for each check skipped at configure (LIST, a line each), and for
# each reason for which the harness skipped cases (the files in LACKS, a
# line a case), with the number of cases. Run by CTest after the tests
# (CTEST_CUSTOM_POST_TEST); says nothing where nothing was left out.
#
#   cmake -DLIST=... -DLACKS=... -P not-run-here.cmake
cmake_minimum_required(VERSION 3.25)
set(lines "")
if(EXISTS "${LIST}")
  file(STRINGS "${LIST}" lines ENCODING UTF-8)
endif()
file(GLOB noted "${LACKS}/*.txt")
foreach(file IN LISTS noted)
  file(STRINGS "${file}" cases ENCODING UTF-8)
  list(LENGTH cases n)
  if(n GREATER 0)
    list(GET cases 0 why)
    list(APPEND lines "${n} cases: ${why}")
  endif()
endforeach()
if(lines)
  list(JOIN lines "\n  " lines)
  message("What this machine lacks, and so was not run here:\n  ${lines}")
endif()
