# The black-box cases and checks against the portable build: hoje linked
# statically against musl; included from CMakeLists.txt beside it.

find_program(HOJE_MUSL_GCC NAMES x86_64-linux-musl-gcc musl-gcc)
if(NOT HOJE_MUSL_GCC OR NOT CMAKE_OBJDUMP OR NOT CMAKE_READELF)
  skip_part(PORTABLE portable "portable cases"
    "x86_64-linux-musl-gcc (Debian: musl-tools), objdump or readelf (Debian: binutils)")
  return()
endif()

set(toolchain "${PROJECT_SOURCE_DIR}/cmake/musl-x86_64.cmake")
ExternalProject_Add(hoje_portable
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${CMAKE_CURRENT_BINARY_DIR}/portable"
  CMAKE_ARGS
    "--toolchain=${toolchain}"
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_TESTING=OFF
    "-DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}"
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --config Release
  BUILD_ALWAYS TRUE
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS "<BINARY_DIR>/${release_dir}hoje")
ExternalProject_Get_Property(hoje_portable BINARY_DIR)
set(hoje_portable "${BINARY_DIR}/${release_dir}hoje")

gtest_discover_tests(hoje_tests
  TEST_PREFIX "portable."
  NO_PRETTY_VALUES
  EXTRA_ARGS --platform=posix ${strace_arg} -- ${hoje_portable}
  PROPERTIES TIMEOUT 60)

# An x86-64 program that loads nothing: no program interpreter, no dynamic
# segment, no library, no versioned symbol of any C library.
add_test(NAME portable.imports
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DFILE=${hoje_portable} -DEXPECT=
          "-DREQUIRE=file format elf64-x86-64"
          "-DFORBID=INTERP off,DYNAMIC off,Version References,GLIBC_"
          -P ${checks}/check-imports.cmake)

# It runs, and fails, the same alone in an empty root folder.
add_test(NAME portable.empty-root
  COMMAND sh ${checks}/run-in-empty-root.sh ${hoje_portable})
set_tests_properties(portable.empty-root PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)

# Built again in another folder, it comes out the same.
add_test(NAME portable.reproducible
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DDIR=${CMAKE_CURRENT_BINARY_DIR}/portable-rebuilt
          -DFILE=${hoje_portable} -DTOOLCHAIN=${toolchain}
          -P ${checks}/check-reproducible.cmake)

# What its .tar.gz holds.
add_test(NAME portable.package
  COMMAND ${CMAKE_COMMAND} -DBUILD=${BINARY_DIR} -DCONFIG=Release
          -DDIR=${CMAKE_CURRENT_BINARY_DIR}/portable-packages
          -DPACKAGE=hoje-${PROJECT_VERSION}-linux-x86_64.tar.gz
          -DCHANGELOG=${PROJECT_SOURCE_DIR}/packaging/changelog
          -DREADELF=${CMAKE_READELF} -P ${checks}/check-packages.cmake)
