# Registered where this tree builds for Windows (the test tree's win32
# sub-build, or a build on Windows), with GoogleTest: the cases, over the
# harness's Win32 side, which starts the program as a Windows process
# starts another. Included from CMakeLists.txt beside it.
#
# Wine cannot start in a working folder whose path is longer than MAX_PATH
# (a deep build folder's): under an emulator, the cases run from the root
# folder. They are listed in this tree's folder: CMake 4 has the harness
# write the list to a file there, whose path, from the root folder, would
# begin with "//", which wine takes for a network share's.

if(MINGW)
  target_link_options(hoje_tests PRIVATE -static)
  target_link_options(leaves_child PRIVATE -static)
endif()
set(run_from "")
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(run_from RUN_FROM /)
endif()
add_cases(${HOJE_TEST_PREFIX} COMMAND ${program} ${run_from})
