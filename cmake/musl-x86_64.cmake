# Portable build for x86-64 Linux: hoje linked statically against musl's C
# library, so that it needs no loader and no library of the system it runs
# on, whatever its C library, or none.
#
#   cmake -S . -B build/portable --toolchain cmake/musl-x86_64.cmake
#
# musl-gcc (Debian: musl-tools) is the system's GCC with musl's headers, start
# files and library in place of glibc's. It compiles C++ as well, and, as a C
# driver, links no C++ library: hoje needs none, and takes its declarations
# from the C library's own headers, since libstdc++'s are made for glibc.

find_program(CMAKE_C_COMPILER NAMES x86_64-linux-musl-gcc musl-gcc REQUIRED)
set(CMAKE_CXX_COMPILER "${CMAKE_C_COMPILER}")

# musl's loader is on few systems: link statically.
set(HOJE_STATIC ON CACHE BOOL "Link hoje statically")

# The environment's compiler and linker flags are for the native build,
# whose compiler they were chosen for: this build starts from none.
foreach(flags CFLAGS CXXFLAGS LDFLAGS RCFLAGS)
  unset(ENV{${flags}})
endforeach()
