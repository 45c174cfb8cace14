# Portable build for 64-bit ARM Linux: hoje linked statically against
# musl's C library, so that it needs no loader and no library of the system
# it runs on, whatever its C library, or none.
#
#   cmake -S . -B build/portable-aarch64 --toolchain cmake/musl-aarch64.cmake
#
# Debian's musl for arm64 (musl-dev:arm64, a multiarch package) brings
# aarch64-linux-musl-gcc, which runs the cross compiler (Debian:
# g++-aarch64-linux-gnu, for the C++ front end) with musl's headers, start
# files and library in place of glibc's. As a C driver it links no C++
# library: hoje needs none, and takes its declarations from the C
# library's own headers.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

find_program(CMAKE_C_COMPILER NAMES aarch64-linux-musl-gcc REQUIRED)
set(CMAKE_CXX_COMPILER "${CMAKE_C_COMPILER}")
# The cross binutils: the driver's name is not theirs.
foreach(tool strip objdump readelf)
  string(TOUPPER ${tool} var)
  find_program(CMAKE_${var} NAMES aarch64-linux-gnu-${tool})
endforeach()

# musl's loader is on few systems: link statically.
set(HOJE_STATIC ON CACHE BOOL "Link hoje statically")

# The environment's compiler and linker flags are for the native build,
# whose compiler they were chosen for: this build starts from none.
foreach(flags CFLAGS CXXFLAGS LDFLAGS RCFLAGS)
  unset(ENV{${flags}})
endforeach()
