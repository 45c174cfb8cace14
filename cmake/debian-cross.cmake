# A Debian package's program for another architecture: hoje built by
# Debian's GNU cross compiler (g++-<triplet>) and linked against that
# architecture's Debian C library (libc6-dev:<arch>), as Debian's own
# cross builds link it, so that its package depends on that
# architecture's libc6. Each architecture is a preset (CMakePresets.json)
# that names, beside this file:
#
#   CMAKE_SYSTEM_PROCESSOR  the architecture, as uname -m prints it
#   CMAKE_CXX_COMPILER      the cross compiler, by its full path
#   HOJE_TARGET             the prefix of its GNU cross tools
#
#   cmake --preset deb-<arch>

set(CMAKE_SYSTEM_NAME Linux)
# (The compiler checks' projects read this file again, with HOJE_TARGET
# alone.)
if(NOT HOJE_TARGET)
  message(FATAL_ERROR "cmake/debian-cross.cmake needs CMAKE_SYSTEM_PROCESSOR, CMAKE_CXX_COMPILER and HOJE_TARGET: use a deb-* preset")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HOJE_TARGET)
include(${CMAKE_CURRENT_LIST_DIR}/cross-tools.cmake)
