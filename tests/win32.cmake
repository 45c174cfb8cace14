# Registered where this tree builds for Windows (the test tree's win32
# sub-build, or a build on Windows), with GoogleTest: the cases, over the
# harness's Win32 side, which starts the program as a Windows process
# starts another. Included from CMakeLists.txt beside it.
#
# Wine cannot start in a working folder whose path is longer than MAX_PATH
# (a deep build folder's): under an emulator, the cases run from this
# tree's folder where its Windows path (on wine's drive Z:), and that of
# the file in which CMake 4 has the harness list its cases, fit in
# MAX_PATH, and from the root folder otherwise. (CMake 4 names that file
# from the folder, and from the root folder makes it "//...", which wine
# takes for a network path.)

if(MINGW)
  target_link_options(hoje_tests PRIVATE -static)
  target_link_options(leaves_child PRIVATE -static)
endif()
set(folder ${CMAKE_CURRENT_BINARY_DIR})
string(LENGTH "Z:${folder}/cmake_test_discovery_0123456789abcdef0123456789abcdef.json" length)
if(CMAKE_CROSSCOMPILING_EMULATOR AND length GREATER 259)
  set(folder /)
endif()
add_cases(${HOJE_TEST_PREFIX} COMMAND ${program} WORKING_DIRECTORY ${folder})
