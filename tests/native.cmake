# Registered in every test tree but a Windows one: the cases and checks of
# this tree's program and its install, which are what a distribution's
# build runs. Included from CMakeLists.txt beside it.

# The native program's row (add_cases, CMakeLists.txt). Its cases that
# count write calls, list its calls, or fail its write or its close use
# strace, and are skipped without it; strace unwinds each call's stack of
# a program that the harness's C library runs, whose words for each error
# the program gives.
find_program(HOJE_STRACE NAMES strace NO_CACHE)
# by_strace(VAR NEED...): the row VAR meets each NEED with strace, or lacks it.
function(by_strace var)
  foreach(need IN LISTS ARGN)
    if(HOJE_STRACE)
      row(${var} can ${need} strace ${HOJE_STRACE})
    else()
      row(${var} lacks ${need} - "strace not found (Debian: strace)")
    endif()
  endforeach()
  set(${var} "${${var}}" PARENT_SCOPE)
endfunction()
set(native_row "")
row(native_row can host-errors)
row(native_row can stacks)
by_strace(native_row write-count call-list fail-write fail-close)
# The cases at other dates preload libfaketime, which shows them to a
# program that glibc loads; without it they are skipped, unless
# HOJE_REQUIRE_FAKETIME makes that an error.
find_library(HOJE_FAKETIME NAMES libfaketime.so.1 PATH_SUFFIXES faketime NO_CACHE)
if(HOJE_FAKETIME)
  row(native_row can clock faketime ${HOJE_FAKETIME})
else()
  row(native_row lacks clock FAKETIME "not found: libfaketime (Debian: faketime)")
endif()
if(HOJE_SANITIZE)
  row(native_row sanitizers)
  row(native_row cannot call-list "the sanitizers' runtime makes calls of its own: the release builds' cases list the program's")
endif()
if(GTest_FOUND)
  add_cases(${HOJE_TEST_PREFIX} PROGRAM ${program} ROW "${native_row}")
  # The harness ends what a program leaves behind, and keeps its time limit.
  hoje_check(NAME tests.stray-child
    COMMAND sh ${checks}/check-stray-child.sh $<TARGET_FILE:leaves_child>
            ${CMAKE_CURRENT_BINARY_DIR}/rows/${HOJE_TEST_PREFIX}.txt $<TARGET_FILE:hoje_tests>)
endif()

# The program writes the text, and nothing else, and exits 0, whatever it
# is given: checked without GoogleTest too.
hoje_check(NAME native.output
  COMMAND ${CMAKE_COMMAND} "-DPROGRAM=${program}" "-DTEXT=${HOJE_EXPECTED_TEXT}"
          -DDIR=${CMAKE_CURRENT_BINARY_DIR}/output -P ${checks}/check-output.cmake)
# What it is given is out of main's reach: its parameters have no names.
hoje_check(NAME native.main-parameters
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/src/main.cpp -P ${checks}/check-main.cmake)
# And it is the same program whatever the build type: NDEBUG, which the
# optimised types define and a packager's None does not, changes nothing.
hoje_check(NAME native.ndebug
  COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER} -DSOURCE=${PROJECT_SOURCE_DIR}/src/main.cpp
          -DDIR=${CMAKE_CURRENT_BINARY_DIR}/ndebug -P ${checks}/check-ndebug.cmake)
# Its manual page and copyright file say what it does and what LICENSE
# says; the README, the Windows README.txt and the package's description
# quote the text that it writes.
set(quoting ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/README.txt.in
  ${PROJECT_SOURCE_DIR}/packaging/control)
list(JOIN quoting "|" quoting)
hoje_check(NAME native.documents
  COMMAND ${CMAKE_COMMAND} "-DPROGRAM=${program}" "-DTEXT=${HOJE_EXPECTED_TEXT}"
          -DMANUAL=${PROJECT_BINARY_DIR}/hoje.1 -DCHANGELOG=${PROJECT_SOURCE_DIR}/packaging/changelog
          -DCOPYRIGHT=${PROJECT_BINARY_DIR}/copyright
          -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE -DDIR=${CMAKE_CURRENT_BINARY_DIR}/documents
          "-DQUOTING=${quoting}" -P ${checks}/check-documents.cmake)
# And own_group ends what a check leaves, however the check ends.
hoje_check(NAME tests.own-group
  COMMAND sh ${checks}/check-own-group.sh $<TARGET_FILE:own_group> $<TARGET_FILE:leaves_child>)

# Built again in another folder, with the same build type and the same
# cache entries that shape the program (compiler, flags of every
# configuration, hardening, sanitizers) and its package (its maintainer),
# the program comes out the same. That build installs into other folders
# (GNUInstallDirs's values, relative and absolute, one with a blank), which
# must change nothing in the program, nor in its package (package.layout);
# and it is configured with its tests, as a user's first configure is, but
# where no GoogleTest is found: the program and the checks that need none
# are still built.
set(shaping "")
get_property(entries DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY CACHE_VARIABLES)
foreach(entry IN LISTS entries)
  if(entry MATCHES "^(CMAKE_CXX_COMPILER|CMAKE_(CXX|EXE_LINKER)_FLAGS(_[A-Z]+)?|CMAKE_INTERPROCEDURAL_OPTIMIZATION(_[A-Z]+)?|HOJE_(HARDENING|SANITIZE|STATIC|PACKAGE_CONTACT))$")
    string(APPEND shaping "set(${entry} [==[${${entry}}]==] CACHE STRING \"\")\n")
  endif()
endforeach()
string(APPEND shaping [[
set(CMAKE_INSTALL_BINDIR /opt/hoje-programs/sbin CACHE PATH "")
set(CMAKE_INSTALL_MANDIR man CACHE PATH "")
set(CMAKE_INSTALL_DOCDIR "/srv/hoje documents" CACHE PATH "")
set(BUILD_TESTING ON CACHE BOOL "")
set(CMAKE_DISABLE_FIND_PACKAGE_GTest ON CACHE BOOL "")
]])
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/rebuild-cache.cmake "${shaping}")
set(rebuilt ${CMAKE_CURRENT_BINARY_DIR}/rebuilt)
hoje_check(NAME native.reproducible SETS rebuilt
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DDIR=${rebuilt}
          -DFILE=$<TARGET_FILE:hoje> -DBUILD_TYPE=$<CONFIG>
          -DCACHE=${CMAKE_CURRENT_BINARY_DIR}/rebuild-cache.cmake -P ${checks}/check-reproducible.cmake)

# The program is hardened as Debian's build flags harden it: by
# HOJE_HARDENING, or, where a packager turns that off, by the build's own
# flags; a tree checks it either way. Its calls are fortified in an
# optimised build with GCC: glibc's fortified printf and fprintf need
# GCC's __va_arg_pack in C++, which Clang lacks.
if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF" AND CMAKE_READELF AND NOT HOJE_STATIC)
  find_program(HOJE_HARDENING_CHECK hardening-check NO_CACHE)
  if(NOT HOJE_HARDENING_CHECK)
    message(WARNING "hardening-check not found (Debian: devscripts): native.hardening reads the ELF headers alone")
  endif()
  hoje_check(NAME native.hardening
    COMMAND ${CMAKE_COMMAND} -DREADELF=${CMAKE_READELF} -DFILE=$<TARGET_FILE:hoje>
            -DFORTIFY=$<AND:${HOJE_FORTIFIED_CONFIG},$<STREQUAL:${CMAKE_CXX_COMPILER_ID},GNU>> -DHARDENING_CHECK=${HOJE_HARDENING_CHECK}
            -DHARDENING=${HOJE_HARDENING}
            -P ${checks}/check-hardening.cmake)
endif()

# Each build type that a user may configure builds a program that works,
# hardened as that type promises, whichever this tree's type is (not with
# the sanitizers, a build for its own purpose).
# (By this tree's generator, where it builds one type a tree.)
get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF" AND NOT HOJE_SANITIZE AND NOT HOJE_STATIC AND NOT CMAKE_CROSSCOMPILING
    AND NOT multi_config)
  set(gnu OFF)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(gnu ON)
  endif()
  hoje_check(NAME native.build-types
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DDIR=${CMAKE_CURRENT_BINARY_DIR}/build-types
            "-DGENERATOR=${CMAKE_GENERATOR}" -DCOMPILER=${CMAKE_CXX_COMPILER} -DGNU=${gnu} -DHARDENING=${HOJE_HARDENING} -DREADELF=${CMAKE_READELF}
            "-DTEXT=${HOJE_EXPECTED_TEXT}" -P ${checks}/check-build-types.cmake)
endif()

# The program as it ships needs the C library alone at run time, and its
# install, stripped as packagers strip it, puts each file where this
# tree's install folders say, and where the other build's say. (A program
# built with the sanitizers loads their libraries, and is not for
# packages.)
if(NOT HOJE_SANITIZE)
  # Of glibc, it takes its own calls and what the start-up code takes
  # (glibc_takes).
  if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF" AND CMAKE_OBJDUMP)
    set(allow ${hoje_takes} ${glibc_takes})
    list(JOIN allow "," allow)
    hoje_check(NAME native.imports
      COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DFILE=$<TARGET_FILE:hoje>
              -DEXPECT=libc.so.6 -DALLOW=${allow} -P ${checks}/check-imports.cmake)
  endif()
  hoje_check(NAME native.install AFTER rebuilt
    COMMAND ${CMAKE_COMMAND} "-DTREES=${PROJECT_BINARY_DIR}|${rebuilt}" -DCONFIG=$<CONFIG>
            -DDIR=${CMAKE_CURRENT_BINARY_DIR}/installed -DREADELF=${CMAKE_READELF}
            "-DTEXT=${HOJE_EXPECTED_TEXT}" -P ${checks}/check-install.cmake)
endif()
