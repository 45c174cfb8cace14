# Registered where HOJE_TEST_EVERY_BUILD is on (the test presets) and
# GoogleTest is found: every other build of the table of builds
# (packaging/builds.cmake), as a sub-build, with its cases and checks
# (static.cmake, windows.cmake), and the release. A plain configure builds
# and tests the native program alone, and starts no emulator.
# (HOJE_REQUIRE_WINDOWS and HOJE_REQUIRE_STATIC make a missing tool of
# those builds an error; they do not choose them.) Included from
# CMakeLists.txt beside it.

# The same cases against the static builds, and against hoje.exe under
# wine: the builds of the table (packaging/builds.cmake), each configured
# from its preset, in Release, by the generator of this tree; a
# multi-configuration one puts a build in a folder of its configuration.
include(ExternalProject)
include(${PROJECT_SOURCE_DIR}/packaging/builds.cmake)
hoje_builds()
# HOJE_TEST_BUILDS, where set, keeps the rows that it names (a list), for a
# tree that tests some builds alone; the release, which needs them all, is
# then skipped, and so is a part that is required here and left out.
set(HOJE_TEST_BUILDS "" CACHE STRING "The rows of the table of builds to build and test (a list; empty: every row)")
if(HOJE_TEST_BUILDS)
  foreach(name IN LISTS HOJE_TEST_BUILDS)
    if(NOT name IN_LIST HOJE_BUILDS)
      message(FATAL_ERROR "HOJE_TEST_BUILDS names ${name}, which is no row of the table of builds: ${HOJE_BUILDS}")
    endif()
  endforeach()
  foreach(name IN LISTS HOJE_BUILDS)
    if(name IN_LIST HOJE_TEST_BUILDS)
      continue()
    endif()
    set(part STATIC)
    if(HOJE_BUILD_${name}_PACKAGE STREQUAL "zip")
      set(part WINDOWS)
    endif()
    if(require_${part})
      message(FATAL_ERROR "HOJE_REQUIRE_${part} is on, but HOJE_TEST_BUILDS leaves out the row ${name}")
    endif()
  endforeach()
  foreach(list HOJE_BUILDS HOJE_STATIC_BUILDS HOJE_DEBIAN_CROSS_BUILDS)
    set(kept "")
    foreach(name IN LISTS ${list})
      if(name IN_LIST HOJE_TEST_BUILDS)
        list(APPEND kept ${name})
      endif()
    endforeach()
    set(${list} "${kept}")
  endforeach()
endif()

# The release: the same in any environment, and stopped by a version with
# no changelog entry or a killed build. It needs every build's tools, and a
# checkout (packages.cmake): sources that are none, a source package's,
# cannot make a release whatever is installed, and are skipped even where
# the builds' tools are required. (The quick test preset leaves it out, by
# its label.)
if(HOJE_TEST_PACKAGES AND HOJE_TEST_BUILDS)
  add_skipped_test(package.release "Release check skipped: HOJE_TEST_BUILDS keeps some rows of the table alone")
elseif(HOJE_TEST_PACKAGES AND NOT checkout)
  add_skipped_test(package.release "Release check skipped: ${why}")
elseif(HOJE_TEST_PACKAGES)
  hoje_check(NAME package.release TIMEOUT 600 LABELS release REQUIRED_BY WINDOWS STATIC
    COMMAND bash ${checks}/check-release.sh ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/release)
endif()

set(release_dir "")
if(multi_config)
  set(release_dir "Release/")
endif()
# A Makefile generator's sub-builds run their make as a part of this one,
# sharing its jobs; others build with all the machine's cores.
if(CMAKE_GENERATOR MATCHES "Makefiles")
  set(make "$(MAKE)")
else()
  set(make ${CMAKE_COMMAND} --build . --config Release)
endif()

# add_sub_build(PRESET NAME FILE [TARGET...] [CMAKE_ARGS arg...]): builds
# the preset PRESET again in the folder NAME, with this tree's warning
# settings and CMAKE_ARGS, and sets NAME_dir to that folder and
# NAME_program to its program FILE. It builds the TARGETs, or all.
function(add_sub_build preset name file)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "CMAKE_ARGS")
  set(build ${make})
  if(arg_UNPARSED_ARGUMENTS AND make STREQUAL "$(MAKE)")
    list(APPEND build ${arg_UNPARSED_ARGUMENTS})
  elseif(arg_UNPARSED_ARGUMENTS)
    list(APPEND build --target ${arg_UNPARSED_ARGUMENTS})
  endif()
  ExternalProject_Add(hoje_${name}
    SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    BINARY_DIR "${CMAKE_CURRENT_BINARY_DIR}/${name}"
    LIST_SEPARATOR "|"
    CONFIGURE_COMMAND ${CMAKE_COMMAND} --preset ${preset} --fresh -S <SOURCE_DIR> -B <BINARY_DIR>
      -G ${CMAKE_GENERATOR} "-DCMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}"
      "-DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}"
      ${arg_CMAKE_ARGS}
    BUILD_COMMAND ${build}
    BUILD_ALWAYS TRUE
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS "<BINARY_DIR>/${release_dir}${file}")
  # Configured again, afresh, where its row of the table or a toolchain
  # file changes: a cache of the old row keeps its old compiler's flags.
  file(GLOB toolchains ${PROJECT_SOURCE_DIR}/cmake/*.cmake)
  ExternalProject_Add_StepDependencies(hoje_${name} configure ${PROJECT_SOURCE_DIR}/CMakePresets.json ${toolchains})
  ExternalProject_Get_Property(hoje_${name} BINARY_DIR)
  set(${name}_dir "${BINARY_DIR}" PARENT_SCOPE)
  set(${name}_program "${BINARY_DIR}/${release_dir}${file}" PARENT_SCOPE)
endfunction()
include(${CMAKE_CURRENT_SOURCE_DIR}/static.cmake)
include(${CMAKE_CURRENT_SOURCE_DIR}/windows.cmake)
