# The table of builds that make the release files: the configure presets
# of CMakePresets.json that carry a "hoje/build" entry, one row each. A
# row names its preset (and so its folder, build/<name>), its toolchain
# and settings, the emulator that runs its program where it is not native
# (CMAKE_CROSSCOMPILING_EMULATOR), the kind of its release file
# ("package": deb, tar.gz or zip), the Debian packages that its build needs
# ("debian") and those that running its program needs ("debian-run"); a
# static row, the CPUs that its program runs on, as qemu names them: the
# oldest of those its displayName claims, and the newest ("cpus"); a
# Linux row, the largest page that a kernel of its architecture may use,
# in bytes, where it is more than 4096 ("pages": 64 KiB on 64-bit ARM and
# little-endian PowerPC), for which its program's segments are aligned. The
# static rows inherit "static"; their programs are named by
# CMAKE_SYSTEM_PROCESSOR, as uname -m prints it. The rows of Debian
# packages for other architectures inherit "debian-cross".
#
# Included, hoje_builds() sets in the caller:
#
#   HOJE_BUILDS                   the rows' names, in the table's order
#   HOJE_STATIC_BUILDS            the static ones
#   HOJE_DEBIAN_CROSS_BUILDS      the Debian packages of other architectures
#   HOJE_BUILD_<name>_PACKAGE     the kind of its release file
#   HOJE_BUILD_<name>_DEBIAN      the Debian packages of its build
#   HOJE_BUILD_<name>_DEBIAN_RUN  those that run its program, if any
#   HOJE_BUILD_<name>_CPUS        a static row's CPUs, oldest and newest
#   HOJE_BUILD_<name>_PAGES       a Linux row's largest page, in bytes
#   HOJE_BUILD_<name>_EMULATOR    its emulator, a list of words, if any
#   HOJE_BUILD_<name>_ARCH        its CMAKE_SYSTEM_PROCESSOR, where it names one
#   HOJE_BUILD_<name>_COMPILER    its compiler, where the row names one
#   HOJE_BUILD_<name>_TARGET      a cross row's GNU tools' prefix
#
# Run as a script, it prints on standard output a line for each row: its
# name, the Debian packages of its build and those that run its program,
# separated by tabs, for packaging/release and .ci/run.
#
#   cmake -P packaging/builds.cmake

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

function(hoje_builds)
  set(presets "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../CMakePresets.json")
  file(READ "${presets}" json)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${presets}")
  set(builds "")
  set(static_builds "")
  set(cross_debs "")
  string(JSON count LENGTH "${json}" configurePresets)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON row GET "${json}" configurePresets ${i})
    string(JSON debian ERROR_VARIABLE none GET "${row}" vendor hoje/build debian)
    if(none)
      continue()
    endif()
    string(JSON name GET "${row}" name)
    list(APPEND builds ${name})
    set(HOJE_BUILD_${name}_DEBIAN "${debian}" PARENT_SCOPE)
    string(JSON package GET "${row}" vendor hoje/build package)
    set(HOJE_BUILD_${name}_PACKAGE "${package}" PARENT_SCOPE)
    string(JSON run ERROR_VARIABLE none GET "${row}" vendor hoje/build debian-run)
    if(none)
      set(run "")
    endif()
    set(HOJE_BUILD_${name}_DEBIAN_RUN "${run}" PARENT_SCOPE)
    string(JSON cpus ERROR_VARIABLE none GET "${row}" vendor hoje/build cpus)
    if(none)
      set(cpus "")
    endif()
    separate_arguments(cpus UNIX_COMMAND "${cpus}")
    set(HOJE_BUILD_${name}_CPUS "${cpus}" PARENT_SCOPE)
    string(JSON pages ERROR_VARIABLE none GET "${row}" vendor hoje/build pages)
    if(none)
      set(pages 4096)
    endif()
    set(HOJE_BUILD_${name}_PAGES "${pages}" PARENT_SCOPE)
    foreach(field EMULATOR:CMAKE_CROSSCOMPILING_EMULATOR ARCH:CMAKE_SYSTEM_PROCESSOR
      COMPILER:CMAKE_CXX_COMPILER TARGET:HOJE_TARGET MUSL_SPECS:HOJE_MUSL_SPECS)
      string(REGEX REPLACE ":.*" "" var "${field}")
      string(REGEX REPLACE ".*:" "" key "${field}")
      string(JSON value ERROR_VARIABLE none GET "${row}" cacheVariables ${key})
      if(none)
        set(value "")
      endif()
      set(HOJE_BUILD_${name}_${var} "${value}" PARENT_SCOPE)
    endforeach()
    string(JSON inherits ERROR_VARIABLE none GET "${row}" inherits)
    if(inherits STREQUAL "static")
      list(APPEND static_builds ${name})
    elseif(inherits STREQUAL "debian-cross")
      list(APPEND cross_debs ${name})
    endif()
  endforeach()
  set(HOJE_BUILDS "${builds}" PARENT_SCOPE)
  set(HOJE_STATIC_BUILDS "${static_builds}" PARENT_SCOPE)
  set(HOJE_DEBIAN_CROSS_BUILDS "${cross_debs}" PARENT_SCOPE)
endfunction()

# hoje_package_file(<var> <kind> <version> <arch>): the file name of a
# release package: a Debian package (deb, arch as dpkg names it), a static
# program's tarball (tar.gz, arch as uname -m names it), or hoje.exe's zip
# (for 64-bit Windows, or for 32-bit Windows where arch is i686).
function(hoje_package_file var kind version arch)
  if(kind STREQUAL "deb")
    set(file "hoje_${version}_${arch}.deb")
  elseif(kind STREQUAL "tar.gz")
    set(file "hoje-${version}-linux-${arch}.tar.gz")
  elseif(kind STREQUAL "zip" AND arch STREQUAL "i686")
    set(file "hoje-${version}-win32.zip")
  elseif(kind STREQUAL "zip")
    set(file "hoje-${version}-win64.zip")
  else()
    message(FATAL_ERROR "no package of the kind ${kind}")
  endif()
  set(${var} "${file}" PARENT_SCOPE)
endfunction()

# hoje_debian_arch(VAR TRIPLET): sets VAR to the Debian architecture of
# the GNU tools' prefix TRIPLET (aarch64-linux-gnu: arm64), as
# dpkg-architecture (dpkg-dev) names it, or to "" where it cannot.
function(hoje_debian_arch var triplet)
  set(arch "")
  find_program(dpkg_architecture dpkg-architecture NO_CACHE)
  if(dpkg_architecture)
    execute_process(COMMAND ${dpkg_architecture} -t ${triplet} -qDEB_HOST_ARCH
      OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
    if(failed OR NOT arch MATCHES "^[a-z0-9-]+$")
      set(arch "")
    endif()
  endif()
  set(${var} "${arch}" PARENT_SCOPE)
endfunction()

# hoje_release_files(VAR VERSION DEB_ARCH): sets VAR to the release files
# of VERSION, in the table's order: each row's (the native .deb for the
# Debian architecture DEB_ARCH, which builds it natively; a cross-built
# one for the architecture that dpkg-architecture names from its cross
# tools' prefix), then the source package. hoje_builds() must have run.
function(hoje_release_files var version deb_arch)
  set(files "")
  foreach(name IN LISTS HOJE_BUILDS)
    set(kind ${HOJE_BUILD_${name}_PACKAGE})
    set(arch ${HOJE_BUILD_${name}_ARCH})
    if(kind STREQUAL "deb" AND name IN_LIST HOJE_DEBIAN_CROSS_BUILDS)
      hoje_debian_arch(arch ${HOJE_BUILD_${name}_TARGET})
      # Without dpkg-dev, the architecture of the C library that the row
      # builds against.
      if(NOT arch AND HOJE_BUILD_${name}_DEBIAN MATCHES "libc6-dev:([a-z0-9]+)")
        set(arch ${CMAKE_MATCH_1})
      endif()
      if(NOT arch)
        message(FATAL_ERROR "dpkg-architecture (Debian: dpkg-dev) names no Debian architecture for ${HOJE_BUILD_${name}_TARGET}, the ${name} row's")
      endif()
    elseif(kind STREQUAL "deb")
      set(arch ${deb_arch})
    endif()
    hoje_package_file(file "${kind}" ${version} "${arch}")
    list(APPEND files ${file})
  endforeach()
  list(APPEND files hoje-${version}.tar.gz)
  set(${var} "${files}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  hoje_builds()
  set(rows "")
  foreach(name IN LISTS HOJE_BUILDS)
    string(APPEND rows "${name}\t${HOJE_BUILD_${name}_DEBIAN}\t${HOJE_BUILD_${name}_DEBIAN_RUN}\n")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo_append "${rows}")
endif()
