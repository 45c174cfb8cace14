# Cross build for Windows with the mingw-w64 GCC toolchain, over the system
# C runtime, msvcrt.dll: for 64-bit Windows on x86-64, or, with
# CMAKE_SYSTEM_PROCESSOR=i686, for 32-bit Windows on x86.
#
#   cmake -S . -B build/windows --toolchain cmake/mingw-w64.cmake [-DCMAKE_SYSTEM_PROCESSOR=i686]

set(CMAKE_SYSTEM_NAME Windows)
if(NOT CMAKE_SYSTEM_PROCESSOR)
  set(CMAKE_SYSTEM_PROCESSOR x86_64)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CMAKE_SYSTEM_PROCESSOR)

set(_triple ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)

# Debian installs two thread models side by side; the win32 one needs no
# pthreads DLL. Other systems have only the plain name.
find_program(CMAKE_CXX_COMPILER NAMES ${_triple}-g++-win32 ${_triple}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${_triple}-gcc-win32 ${_triple}-gcc)
find_program(CMAKE_RC_COMPILER NAMES ${_triple}-windres windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The environment's compiler and linker flags are for the native build,
# whose compiler they were chosen for: this build starts from none.
foreach(flags CFLAGS CXXFLAGS LDFLAGS RCFLAGS)
  unset(ENV{${flags}})
endforeach()
