# Registered where this tree builds for Windows (the test tree's win32
# sub-build, or a build on Windows), with GoogleTest: the cases, over the
# harness's Win32 side, which starts the program as a Windows process
# starts another. Included from CMakeLists.txt beside it.
#
# Wine cannot start in a working folder whose path is longer than MAX_PATH
# (a deep build folder's): under an emulator, the cases run from the root
# folder.

if(MINGW)
  target_link_options(hoje_tests PRIVATE -static)
  target_link_options(leaves_child PRIVATE -static)
endif()
set(folder ${CMAKE_CURRENT_BINARY_DIR})
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(folder /)
endif()
add_cases(${HOJE_TEST_PREFIX} COMMAND ${program} WORKING_DIRECTORY ${folder})
