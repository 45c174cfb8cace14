# What the cross toolchain files share (musl.cmake, debian-cross.cmake):
# the GNU cross binutils of HOJE_TARGET, found beside the compiler first,
# and no compiler or linker flags from the environment, which are for the
# native build, whose compiler they were chosen for.

get_filename_component(_compiler_dir "${CMAKE_CXX_COMPILER}" DIRECTORY)
foreach(tool strip objdump readelf)
  string(TOUPPER ${tool} var)
  find_program(CMAKE_${var} NAMES ${HOJE_TARGET}-${tool} HINTS ${_compiler_dir})
endforeach()
foreach(flags CFLAGS CXXFLAGS LDFLAGS RCFLAGS)
  unset(ENV{${flags}})
endforeach()
