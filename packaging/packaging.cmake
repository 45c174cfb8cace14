# The install rules; the release packages, made from the install tree by
# the packaging tools themselves (make-package.cmake); and the source
# package, made by git (make-source-package.cmake). Included from the
# top-level CMakeLists.txt.
#
#   cmake --build <tree> --target dist          # <tree>/dist/<package>
#   cmake --build <tree> --target dist_source   # <tree>/dist-source/hoje-<version>.tar.gz
#
# A build tree makes the package of its kind: a .zip of hoje.exe on
# Windows, a .tar.gz of the static program (HOJE_STATIC), which runs on
# any Linux of its architecture, and otherwise a Debian package of the
# program linked against the system's C library.

# The folders that an install makes are open to all to read, and to their
# owner alone to write, where the umask takes no more away (under 002, it
# would leave them writable by the group). The packages set their folders'
# modes themselves.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  # A folder of its own: the program, a README of its own for Windows
  # users, the license and the changelog, as text files with CR LF line
  # ends, which every Windows editor shows as lines; the changelog's
  # entries under their versions and days, without Debian's lines
  # (README.txt is made below, once the package's name is known).
  install(TARGETS hoje RUNTIME DESTINATION .)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(REPLACE "\n" "\r\n" license "${license}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt "${license}")
  include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)
  changelog_for_windows(changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/changelog.txt "${changelog}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE packaging/changelog)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt ${CMAKE_CURRENT_BINARY_DIR}/changelog.txt
    ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)
else()
  set(HOJE_PACKAGE_CONTACT "the hoje authors <hoje@example.org>" CACHE STRING
    "Maintainer of the packages, as \"name <address>\"")

  # The manual page, dated at the changelog's newest entry and naming this
  # version, and the changelog, compressed; the license as a Debian
  # copyright file.
  include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)
  changelog_day(HOJE_MANUAL_DATE ${PROJECT_SOURCE_DIR}/packaging/changelog)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS packaging/changelog)
  configure_file(doc/hoje.1.in hoje.1 @ONLY)
  find_program(HOJE_GZIP gzip REQUIRED)
  function(hoje_gzip in out)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DGZIP=${HOJE_GZIP} -DIN=${in} -DOUT=${out}
              -P ${CMAKE_CURRENT_LIST_DIR}/gzip.cmake
      DEPENDS ${in} ${CMAKE_CURRENT_LIST_DIR}/gzip.cmake
      VERBATIM)
  endfunction()
  hoje_gzip(${CMAKE_CURRENT_BINARY_DIR}/hoje.1 hoje.1.gz)
  hoje_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog changelog.gz)
  add_custom_target(hoje_docs ALL DEPENDS hoje.1.gz changelog.gz)

  # The license's terms, as a paragraph of the copyright file: each line
  # starts with a blank, and an empty line is a lone dot.
  string(REGEX REPLACE "^Copyright \\([cC]\\) " "" HOJE_COPYRIGHT_YEARS "${HOJE_COPYRIGHT}")
  file(READ LICENSE license)
  string(FIND "${license}" "Permission is hereby granted" start)
  string(SUBSTRING "${license}" ${start} -1 license)
  string(REGEX REPLACE "\n+$" "" license "${license}")
  string(REPLACE "\n\n" "\n.\n" license "${license}")
  string(REPLACE "\n" "\n " HOJE_LICENSE_TEXT " ${license}")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in copyright @ONLY)

  install(TARGETS hoje)
  # A stripped install (the packages) is stripped as Debian strips its own:
  # of the symbols and of the .comment and .note sections too, which name
  # the compilers that built it and which plain strip keeps.
  # (The program's folder is CMAKE_INSTALL_BINDIR under the prefix of the
  # install, or CMAKE_INSTALL_BINDIR itself where that is absolute; DESTDIR
  # goes before either.)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    set(bindir [==[${CMAKE_INSTALL_BINDIR}]==])
    cmake_path(ABSOLUTE_PATH bindir BASE_DIRECTORY \"\${CMAKE_INSTALL_PREFIX}\")
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${bindir}/$<TARGET_FILE_NAME:hoje>\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/hoje.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

include(${CMAKE_CURRENT_LIST_DIR}/builds.cmake)
if(WIN32)
  set(kind zip)
  set(arch ${CMAKE_SYSTEM_PROCESSOR})
elseif(HOJE_STATIC)
  set(kind tar.gz)
  set(arch ${CMAKE_SYSTEM_PROCESSOR})
else()
  set(kind deb)
  set(arch unknown)
  # The dpkg that names Debian's architectures; busybox's dpkg applet
  # names none, and is taken for no dpkg at all. A cross build's is the
  # one its cross tools are for, as dpkg-architecture names it from their
  # prefix.
  find_program(HOJE_DPKG dpkg NO_CACHE)
  if(HOJE_DPKG AND CMAKE_CROSSCOMPILING)
    hoje_debian_arch(arch ${HOJE_TARGET})
    if(NOT arch)
      message(WARNING "dpkg-architecture (Debian: dpkg-dev) names no Debian architecture for ${HOJE_TARGET}: the .deb is named for none")
      set(arch unknown)
    endif()
  elseif(HOJE_DPKG)
    execute_process(COMMAND ${HOJE_DPKG} --print-architecture
      OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
    if(failed OR NOT arch MATCHES "^[a-z0-9-]+$")
      message(WARNING "${HOJE_DPKG} cannot name the Debian architecture (busybox's applet?): the .deb is named for none, and its checks are skipped")
      set(arch unknown)
      set(HOJE_DPKG "")
    endif()
  endif()
endif()
hoje_package_file(file ${kind} ${PROJECT_VERSION} ${arch})
string(REGEX REPLACE "\\.(deb|tar\\.gz|zip)$" "" name "${file}")
# The file name of this tree's package, for the tests.
set(HOJE_PACKAGE_FILE "${file}")
if(WIN32)
  set(HOJE_WINDOWS_RUNS_ON "64-bit Windows on x86-64")
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
    set(HOJE_WINDOWS_RUNS_ON "Windows on x86, 32-bit or 64-bit")
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
endif()

# The commands that make this tree's packages, as scripts: the targets run
# them, after building what they hold; the tests run them as they are, so
# that a check builds nothing that other checks are running.
#
#   cmake [-DCONFIG=...] [-DOUT=...] -P <tree>/dist.cmake          # OUT: <tree>/dist
#   cmake [-DOUT=...] -P <tree>/dist-source.cmake                  # OUT: <tree>/dist-source
set(HOJE_PACKAGE_KIND ${kind})
# A cross build's Debian package is for another architecture than dpkg's.
set(HOJE_PACKAGE_HOST_ARCH "")
if(kind STREQUAL "deb" AND CMAKE_CROSSCOMPILING)
  set(HOJE_PACKAGE_HOST_ARCH ${arch})
endif()
set(HOJE_PACKAGE_NAME ${name})
configure_file(${CMAKE_CURRENT_LIST_DIR}/dist.cmake.in ${PROJECT_BINARY_DIR}/dist.cmake @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/dist-source.cmake.in ${PROJECT_BINARY_DIR}/dist-source.cmake @ONLY)

add_custom_target(dist
  COMMAND ${CMAKE_COMMAND} -DCONFIG=$<CONFIG> -P ${PROJECT_BINARY_DIR}/dist.cmake
  VERBATIM)
add_dependencies(dist hoje)
if(TARGET hoje_docs)
  add_dependencies(dist hoje_docs)
endif()

add_custom_target(dist_source
  COMMAND ${CMAKE_COMMAND} -P ${PROJECT_BINARY_DIR}/dist-source.cmake
  VERBATIM)

# CPack makes no package of this project: cpack, run in the tree, says what
# does, and stops.
foreach(config CPackConfig CPackSourceConfig)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack-refusal.cmake.in ${PROJECT_BINARY_DIR}/${config}.cmake @ONLY)
endforeach()
