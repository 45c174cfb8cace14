# Registered with every-build.cmake: the black-box cases and checks
# against the rows of the table of builds (packaging/builds.cmake) that a
# GNU cross toolchain builds for Linux: the static ones, hoje linked
# statically against musl, and the Debian packages of other architectures,
# linked against theirs. A program of another architecture runs under its
# row's emulator, qemu's user-mode one, which hands its system calls to
# the kernel one for one, so that strace counts them as it counts a native
# program's. Included from every-build.cmake beside it.

# What sets the two kinds of row apart, in functions of their own, which
# add_cross_build calls by the row's kind, static or deb:
#
#   <kind>_needs(NAME)   adds to `missing` what the row needs beyond its
#                        cross tools and emulator
#   <kind>_facts(NAME)   sets `kind_row`, the lines of its cases' row that
#                        the kind adds (add_cases); `kind_allow`, what its
#                        program may take beyond the program's own calls;
#                        `kind_form`, the form of its program, as
#                        check-imports.cmake takes it; `kind_package`, its
#                        package's file, and `kind_package_args`, what
#                        check-packages.cmake checks of that kind
#   <kind>_checks(NAME PROGRAM)  registers the checks of that kind alone
#
# A static program, linked against musl by its specs file, which musl-dev
# brings (the compiler itself comes with any g++), loads nothing: no
# program interpreter, no dynamic segment, no library, no versioned
# symbol of any C library; its object takes from musl its own calls'
# names alone, and what the compiler's code takes: a position-independent
# object's global offset table or table of contents, ARM's unwinding
# routine. Its package is a .tar.gz.
function(static_needs name)
  if(NOT EXISTS "${HOJE_BUILD_${name}_MUSL_SPECS}")
    list(APPEND missing ${HOJE_BUILD_${name}_MUSL_SPECS})
  endif()
  set(missing "${missing}" PARENT_SCOPE)
endfunction()
function(static_facts name)
  set(kind_row "" PARENT_SCOPE)
  set(kind_allow _GLOBAL_OFFSET_TABLE_ .TOC. __aeabi_unwind_cpp_pr0 PARENT_SCOPE)
  set(kind_form -DEXPECT= "-DFORBID=INTERP off,DYNAMIC off,Version References,GLIBC_"
    -DOBJECTS=${${name}_dir}/CMakeFiles/hoje.dir PARENT_SCOPE)
  hoje_package_file(package tar.gz ${PROJECT_VERSION} ${HOJE_BUILD_${name}_ARCH})
  set(kind_package ${package} PARENT_SCOPE)
  set(kind_package_args "" PARENT_SCOPE)
endfunction()
function(static_checks name program)
  # It is mapped in two segments and a stack, the fewest that an ELF
  # program can be (CMakeLists.txt says why).
  hoje_check(NAME ${name}.segments
    COMMAND ${CMAKE_COMMAND} -DREADELF=${CMAKE_READELF} -DFILE=${program} -P ${checks}/check-segments.cmake)
  # It runs, and fails, the same alone in an empty root folder, where no
  # emulator could follow it. And the README's lines for a tarball, run
  # with its own, unpack it, run it, copy it under a prefix and remove it
  # from there.
  if(NOT HOJE_BUILD_${name}_EMULATOR)
    hoje_check(NAME ${name}.empty-root TIMEOUT 60
      COMMAND sh ${checks}/run-in-empty-root.sh ${program} ${HOJE_EXPECTED_TEXT})
    hoje_check(NAME ${name}.readme AFTER ${name}_package
      COMMAND sh ${checks}/check-readme-install.sh ${PROJECT_SOURCE_DIR}/README.md
              ${CMAKE_CURRENT_BINARY_DIR}/${name}-packages/${kind_package} ${HOJE_EXPECTED_TEXT})
  endif()
endfunction()

# A Debian package's program is linked against its architecture's glibc,
# whose libc6-dev brings it, and whose loader runs it. It takes of glibc
# what the native program takes (native.cmake), and the words for every
# error, from the same glibc as the harness's, whose error numbers Linux
# gives alike on every one of these architectures. Its package is a .deb,
# which lintian passes too.
function(deb_needs name)
  hoje_debian_arch(deb_arch ${HOJE_BUILD_${name}_TARGET})
  set(no_libc yes)
  if(deb_arch AND HOJE_DPKG)
    execute_process(COMMAND ${HOJE_DPKG} -s libc6-dev:${deb_arch} OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE no_libc)
  endif()
  if(NOT deb_arch)
    list(APPEND missing dpkg-architecture)
  elseif(no_libc)
    list(APPEND missing libc6-dev:${deb_arch})
  endif()
  set(missing "${missing}" PARENT_SCOPE)
  set(deb_arch "${deb_arch}" PARENT_SCOPE)
endfunction()
function(deb_facts name)
  set(kind_row "")
  row(kind_row can host-errors)
  set(kind_row "${kind_row}" PARENT_SCOPE)
  # (ARM's start-up code calls abort, should main's caller return.)
  set(allow ${glibc_takes})
  if(HOJE_BUILD_${name}_ARCH MATCHES "^(aarch64|arm)")
    list(APPEND allow abort)
  endif()
  set(kind_allow ${allow} PARENT_SCOPE)
  set(kind_form -DEXPECT=libc.so.6 PARENT_SCOPE)
  hoje_package_file(package deb ${PROJECT_VERSION} ${deb_arch})
  set(kind_package ${package} PARENT_SCOPE)
  set(kind_package_args -DREADME=${PROJECT_SOURCE_DIR}/README.md -DFORTIFY=ON PARENT_SCOPE)
endfunction()
function(deb_checks name program)
  find_program(HOJE_LINTIAN lintian NO_CACHE)
  if(HOJE_LINTIAN)
    hoje_check(NAME ${name}.lintian AFTER ${name}_package
      COMMAND ${CMAKE_COMMAND} -DLINTIAN=${HOJE_LINTIAN} -DPACKAGE=${CMAKE_CURRENT_BINARY_DIR}/${name}-packages/${kind_package}
              -P ${checks}/check-lintian.cmake)
  else()
    skip_part(PACKAGES ${name}.lintian "${name}'s lintian check" "not found: lintian (Debian: lintian)")
  endif()
endfunction()

# add_cross_build(NAME): builds the preset NAME in a folder NAME, and adds
# its cases and checks, named NAME.*; without its tools, one skipped test,
# NAME, names its Debian packages.
function(add_cross_build name)
  set(kind deb)
  if(name IN_LIST HOJE_STATIC_BUILDS)
    set(kind static)
  endif()
  set(target ${HOJE_BUILD_${name}_TARGET})
  set(emulator ${HOJE_BUILD_${name}_EMULATOR})
  set(launcher "")
  set(missing "")
  # Its musl driver, cross tools and emulator (the first word of the
  # emulator's command; its options follow), found again at each configure.
  set(runs "")
  if(emulator)
    list(GET emulator 0 runs)
  endif()
  foreach(tool ${HOJE_BUILD_${name}_COMPILER} ${target}-g++ ${target}-objdump ${target}-readelf
      ${target}-strip ${runs})
    unset(found)
    find_program(found NAMES ${tool} NO_CACHE)
    if(found)
      set(found_${tool} ${found})
    else()
      list(APPEND missing ${tool})
    endif()
  endforeach()
  cmake_language(CALL ${kind}_needs ${name})
  if(missing)
    string(STRIP "${HOJE_BUILD_${name}_DEBIAN} ${HOJE_BUILD_${name}_DEBIAN_RUN}" packages)
    skip_part(STATIC ${name} "${name} cases" "not found: ${missing} (Debian: ${packages})")
    return()
  endif()
  # (qemu hands no library that the caller preloads, libfaketime say, to
  # the program it runs, whose loader, of another architecture, could not
  # load it.)
  if(emulator)
    list(POP_FRONT emulator)
    set(launcher ${found_${runs}} -U LD_PRELOAD ${emulator})
  endif()
  set(objdump ${found_${target}-objdump})

  add_sub_build(${name} ${name} hoje all hoje_floor)
  set(program "${${name}_program}")
  cmake_language(CALL ${kind}_facts ${name})
  # Its row (add_cases, CMakeLists.txt): what starts it, and what its cases
  # use. Under qemu, qemu lists its calls; strace counts its writes, and
  # fails them, through qemu's own calls, one for one.
  set(row "")
  set(labels "")
  if(launcher)
    row(row launcher ${launcher})
    row(row can call-list qemu)
    row(row cannot by-name "the program runs under a launcher, which starts it by its path: the native and Windows harnesses start it by name")
    set(labels qemu)
  else()
    by_strace(row call-list)
  endif()
  by_strace(row write-count fail-write fail-close)
  string(APPEND row "${kind_row}")
  # The qemu of its architecture: its emulator, or, for a program that
  # runs with none, the one that runs it for the cases at other dates
  # and on other CPUs (below).
  set(under ${runs})
  set(qemu "${found_${runs}}")
  set(clock_launcher "")
  if(NOT launcher)
    set(under qemu-${HOJE_BUILD_${name}_ARCH})
    unset(qemu)
    find_program(qemu NAMES ${under} NO_CACHE)
    if(NOT qemu)
      set(qemu "")
    endif()
    set(clock_launcher "${qemu}")
  endif()
  # At other dates, libfaketime sets the clock of the emulator, which the
  # program asks for the time: preloaded into a qemu that the C library
  # loads. A program with no emulator runs under qemu for these cases
  # alone.
  set(loaded "")
  if(qemu AND CMAKE_READELF)
    execute_process(COMMAND ${CMAKE_READELF} -l ${qemu} OUTPUT_VARIABLE headers ERROR_QUIET)
    if(headers MATCHES "[ \t]INTERP[ \t]")
      set(loaded yes)
    endif()
  endif()
  if(NOT HOJE_FAKETIME)
    row(row lacks clock FAKETIME "not found: libfaketime (Debian: faketime)")
  elseif(loaded)
    row(row can clock faketime ${HOJE_FAKETIME} ${clock_launcher})
  elseif(qemu)
    # (No package mends this: Debian's qemu-user is static from Debian 13
    # on.)
    row(row refuses clock FAKETIME "${qemu} is linked statically, and libfaketime reaches no static program")
  else()
    row(row lacks clock FAKETIME "not found: ${under} (Debian: qemu-user), under which libfaketime reaches a static program")
  endif()
  add_cases(${name} PROGRAM ${program} ROW "${row}" LABELS ${labels})

  # A program of its architecture, in the form its cross tools make by
  # default, that takes what its kind allows beyond its own calls.
  # (Read in English, whatever the caller's language: the words matched
  # are objdump's own.)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C LANGUAGE= ${objdump} --help
    OUTPUT_VARIABLE help ERROR_QUIET)
  if(NOT help MATCHES "supported targets: ([^ \n]+)")
    message(FATAL_ERROR "${objdump} names no target it supports")
  endif()
  set(format "${CMAKE_MATCH_1}")
  set(allow ${hoje_takes} ${kind_allow})
  list(JOIN allow "," allow)
  hoje_check(NAME ${name}.imports
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${objdump} -DFILE=${program} "-DREQUIRE=file format ${format}"
            ${kind_form} "-DALLOW=${allow}" -P ${checks}/check-imports.cmake)

  # It runs on the oldest CPU that its row claims, and on the newest, as
  # qemu's user mode emulates them: the static x86-64 program too, which
  # otherwise runs on this machine's CPU alone.
  list(JOIN HOJE_BUILD_${name}_CPUS "," cpus)
  if(NOT qemu)
    skip_part(STATIC ${name}.cpus "${name} on each CPU it claims"
      "not found: ${under} (Debian: qemu-user)")
  else()
    hoje_check(NAME ${name}.cpus
      COMMAND ${CMAKE_COMMAND} -DQEMU=${qemu} -DCPUS=${cpus} -DFILE=${program}
              "-DTEXT=${HOJE_EXPECTED_TEXT}" -P ${checks}/check-cpus.cmake)
  endif()

  # Its segments map on the largest pages of its architecture's kernels,
  # which qemu cannot show.
  hoje_check(NAME ${name}.pages
    COMMAND ${CMAKE_COMMAND} -DREADELF=${CMAKE_READELF} -DFILE=${program} -DPAGE=${HOJE_BUILD_${name}_PAGES}
            -P ${checks}/check-pages.cmake)

  # Built again in another folder, it comes out the same.
  hoje_check(NAME ${name}.reproducible
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DDIR=${CMAKE_CURRENT_BINARY_DIR}/${name}-rebuilt
            -DFILE=${program} -DPRESET=${name} -P ${checks}/check-reproducible.cmake)

  # What its package holds.
  list(JOIN launcher "," launcher)
  hoje_check(NAME ${name}.package SETS ${name}_package
    COMMAND ${CMAKE_COMMAND} -DBUILD=${${name}_dir} -DCONFIG=Release
            -DDIR=${CMAKE_CURRENT_BINARY_DIR}/${name}-packages -DPACKAGE=${kind_package} -DVERSION=${PROJECT_VERSION}
            -DCHANGELOG=${PROJECT_SOURCE_DIR}/packaging/changelog ${kind_package_args}
            -DREADELF=${CMAKE_READELF} "-DLAUNCHER=${launcher}" "-DTEXT=${HOJE_EXPECTED_TEXT}"
            -P ${checks}/check-packages.cmake)

  cmake_language(CALL ${kind}_checks ${name} ${program})
endfunction()

foreach(name IN LISTS HOJE_STATIC_BUILDS HOJE_DEBIAN_CROSS_BUILDS)
  add_cross_build(${name})
endforeach()
