# hoje_hardening: the hardening that Debian's build flags give a program
# under hardening=+all, for a dynamically linked ELF program, as an interface
# library for the targets that link it. Included from the top-level
# CMakeLists.txt.
#
# - a position-independent executable, so that it loads at a random address;
# - stack protection and stack clash protection;
# - control-flow protection, on x86;
# - fortified C library calls, checked against the sizes the compiler
#   knows; that takes optimisation, so not in a Debug build;
# - relocations read-only after start-up, all bound at start (-z relro,
#   -z now), so that none is left writable for later binding.
#
# Each flag is set where the compiler, or the linker, takes it, and a
# fortify level that the flags or the compiler already set stands. A
# static program (HOJE_STATIC) keeps its own plain link: it has no loader
# and no relocation to protect, and musl has no fortified functions. With
# HOJE_HARDENING off, the hardening is left to the flags that a
# distribution's build gives.

option(HOJE_HARDENING "Harden the program as Debian's build flags do" ON)
add_library(hoje_hardening INTERFACE)
# Where the C library's calls are fortified: the optimised configurations.
set(HOJE_FORTIFIED_CONFIG "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
if(NOT HOJE_HARDENING OR NOT CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF" OR HOJE_STATIC)
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

check_pie_supported(LANGUAGES CXX)
set_target_properties(hoje_hardening PROPERTIES INTERFACE_POSITION_INDEPENDENT_CODE ON)

foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "HOJE_CXX_HAS${flag}" has)
  check_cxx_compiler_flag(${flag} ${has})
  if(${has})
    target_compile_options(hoje_hardening INTERFACE ${flag})
  endif()
endforeach()

# Level 2 unless the flags of an optimised configuration, or the compiler
# itself when it optimises (as Ubuntu's GCC does), set a level already.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS -O2)
check_cxx_source_compiles([[
#ifndef _FORTIFY_SOURCE
#error not fortified
#endif
int main() { return 0; }]] HOJE_CXX_FORTIFIES)
unset(CMAKE_REQUIRED_FLAGS)
set(flags "${CMAKE_CXX_FLAGS}")
foreach(config RELEASE RELWITHDEBINFO MINSIZEREL)
  string(APPEND flags " ${CMAKE_CXX_FLAGS_${config}}")
endforeach()
if(NOT HOJE_CXX_FORTIFIES AND NOT flags MATCHES "_FORTIFY_SOURCE")
  target_compile_options(hoje_hardening INTERFACE $<${HOJE_FORTIFIED_CONFIG}:-D_FORTIFY_SOURCE=2>)
endif()

check_linker_flag(CXX LINKER:-z,relro,-z,now HOJE_LINKER_HAS_RELRO_NOW)
if(HOJE_LINKER_HAS_RELRO_NOW)
  target_link_options(hoje_hardening INTERFACE LINKER:-z,relro,-z,now)
endif()
