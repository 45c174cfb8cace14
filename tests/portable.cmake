# The black-box cases and checks against the portable builds: hoje linked
# statically against musl, for x86-64 and for 64-bit ARM; included from
# CMakeLists.txt beside it. The ARM program runs under qemu's user-mode
# emulator, which hands its system calls to the kernel one for one, so that
# strace counts them as it counts a native program's.

# portable(NAME ARCH TOOLCHAIN OBJDUMP LAUNCHER...): builds the portable
# program of ARCH with TOOLCHAIN in a folder NAME, and adds its cases and
# checks, named NAME.*; LAUNCHER runs it, where it is not native.
function(portable name arch toolchain objdump)
  set(launcher ${ARGN})
  release_build(${name} ${toolchain} hoje)
  set(program "${${name}_program}")

  gtest_discover_tests(hoje_tests
    TEST_PREFIX "${name}."
    NO_PRETTY_VALUES
    EXTRA_ARGS ${strace_arg} -- ${launcher} ${program}
    PROPERTIES TIMEOUT 60 FIXTURES_REQUIRED built)

  # A program of its architecture that loads nothing: no program
  # interpreter, no dynamic segment, no library, no versioned symbol of any
  # C library.
  string(REPLACE "_" "-" format "${arch}")
  add_test(NAME ${name}.imports
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${objdump} -DFILE=${program} -DEXPECT=
            "-DREQUIRE=file format elf64-(${format}|little${arch})"
            "-DFORBID=INTERP off,DYNAMIC off,Version References,GLIBC_"
            -P ${checks}/check-imports.cmake)

  # It runs, and fails, the same alone in an empty root folder, where no
  # emulator could follow it.
  if(NOT launcher)
    add_test(NAME ${name}.empty-root
      COMMAND sh ${checks}/run-in-empty-root.sh ${program})
    set_tests_properties(${name}.empty-root PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
  endif()

  # Built again in another folder, it comes out the same.
  add_test(NAME ${name}.reproducible
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DDIR=${CMAKE_CURRENT_BINARY_DIR}/${name}-rebuilt
            -DFILE=${program} -DTOOLCHAIN=${toolchain}
            -P ${checks}/check-reproducible.cmake)

  # What its .tar.gz holds.
  list(JOIN launcher "," launcher)
  add_test(NAME ${name}.package
    COMMAND ${CMAKE_COMMAND} -DBUILD=${${name}_dir} -DCONFIG=Release
            -DDIR=${CMAKE_CURRENT_BINARY_DIR}/${name}-packages
            -DPACKAGE=hoje-${PROJECT_VERSION}-linux-${arch}.tar.gz
            -DCHANGELOG=${PROJECT_SOURCE_DIR}/packaging/changelog
            -DREADELF=${CMAKE_READELF} "-DLAUNCHER=${launcher}" -P ${checks}/check-packages.cmake)
endfunction()

find_program(HOJE_MUSL_GCC NAMES x86_64-linux-musl-gcc musl-gcc NO_CACHE)
if(NOT HOJE_MUSL_GCC OR NOT CMAKE_OBJDUMP OR NOT CMAKE_READELF)
  skip_part(PORTABLE portable "portable cases"
    "x86_64-linux-musl-gcc (Debian: musl-tools), objdump or readelf (Debian: binutils)")
else()
  portable(portable x86_64 ${PROJECT_SOURCE_DIR}/cmake/musl-x86_64.cmake ${CMAKE_OBJDUMP})
endif()

find_program(HOJE_MUSL_GCC_AARCH64 NAMES aarch64-linux-musl-gcc NO_CACHE)
find_program(HOJE_GXX_AARCH64 NAMES aarch64-linux-gnu-g++ NO_CACHE)
find_program(HOJE_OBJDUMP_AARCH64 NAMES aarch64-linux-gnu-objdump NO_CACHE)
find_program(HOJE_QEMU_AARCH64 NAMES qemu-aarch64 NO_CACHE)
if(NOT HOJE_MUSL_GCC_AARCH64 OR NOT HOJE_GXX_AARCH64 OR NOT HOJE_OBJDUMP_AARCH64 OR NOT HOJE_QEMU_AARCH64)
  skip_part(PORTABLE portable-aarch64 "64-bit ARM portable cases"
    "aarch64-linux-gnu-g++ (Debian: g++-aarch64-linux-gnu), aarch64-linux-musl-gcc (Debian: musl-dev:arm64, after dpkg --add-architecture arm64 and apt-get update) or qemu-aarch64 (Debian: qemu-user)")
else()
  portable(portable-aarch64 aarch64 ${PROJECT_SOURCE_DIR}/cmake/musl-aarch64.cmake
    ${HOJE_OBJDUMP_AARCH64} ${HOJE_QEMU_AARCH64})
endif()
