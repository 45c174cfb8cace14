# Static build for Linux: hoje linked statically against musl's C library,
# so that it needs no loader and no library of the system it runs on,
# whatever its C library, or none. Each architecture is a preset
# (CMakePresets.json) that names, beside this file:
#
#   CMAKE_SYSTEM_PROCESSOR  the architecture, as uname -m prints it
#   CMAKE_CXX_COMPILER      the GNU cross compiler's C driver, by its full path
#   HOJE_TARGET             the prefix of its GNU cross tools
#   HOJE_MUSL_SPECS         musl's specs file for it (musl-dev:<arch>)
#
#   cmake --preset static-<arch>
#
# The driver, a C driver that compiles C++ too, runs with musl's specs
# file, which puts musl's headers, start files and library in place of
# glibc's, as Debian's musl-gcc scripts run it; but by its full path, so
# that no compiler first on PATH takes its place. It links no C++ library:
# hoje needs none, and takes its declarations from the C library's own
# headers.

set(CMAKE_SYSTEM_NAME Linux)
# (The compiler checks' projects read this file again, with HOJE_TARGET
# alone.)
if(NOT HOJE_TARGET OR NOT HOJE_MUSL_SPECS)
  message(FATAL_ERROR "cmake/musl.cmake needs CMAKE_SYSTEM_PROCESSOR, CMAKE_CXX_COMPILER, HOJE_TARGET and HOJE_MUSL_SPECS: use a static-* preset")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HOJE_TARGET HOJE_MUSL_SPECS)
set(CMAKE_C_FLAGS_INIT "-specs=${HOJE_MUSL_SPECS}")
set(CMAKE_CXX_FLAGS_INIT "-specs=${HOJE_MUSL_SPECS}")
# C, where a project has it, with the same driver.
if(NOT CMAKE_C_COMPILER AND CMAKE_CXX_COMPILER)
  set(CMAKE_C_COMPILER "${CMAKE_CXX_COMPILER}")
endif()
# The cross binutils, beside the driver first; no flags from the
# environment.
include(${CMAKE_CURRENT_LIST_DIR}/cross-tools.cmake)

# musl's loader is on few systems: link statically.
set(HOJE_STATIC ON CACHE BOOL "Link hoje statically")
