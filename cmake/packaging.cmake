# Release packages, made by CPack from the install tree: a Debian package of
# the native build, a .tar.gz of the portable (static) one, a .zip for
# Windows. Included from the top-level CMakeLists.txt, after the install
# rules.

set(CPACK_PACKAGE_NAME hoje)
set(CPACK_PACKAGE_VENDOR "the hoje authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION [[
hoje is a one-shot console program that announces, in Portuguese, that
today is Thursday: it writes 'Hoje e quinta !' to standard output, with no
line end, and exits with status 0. It takes no options, and reads neither
its arguments, standard input, the environment nor the clock.
If the text cannot be written, it says why on standard error and exits
with status 1.]])
# Every binary in a package is stripped.
set(CPACK_STRIP_FILES ON)
# Every file in a package is dated at the time of the commit; the source
# package holds the files that git tracks (cmake/cpack-project.cmake).
find_package(Git QUIET)
set(CPACK_HOJE_GIT "${GIT_EXECUTABLE}")
set(CPACK_HOJE_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_HOJE_SOURCE_STAGE "${PROJECT_BINARY_DIR}/source-package")
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/cpack-project.cmake")
# Each package is packed again in a form that depends on its files alone,
# whatever the file system and the user that package it
# (cmake/cpack-repack.cmake), with GNU tar, gzip, touch and dpkg-deb.
find_program(CPACK_HOJE_TAR NAMES gtar tar)
find_program(CPACK_HOJE_GZIP gzip)
find_program(CPACK_HOJE_TOUCH touch)
find_program(CPACK_HOJE_DPKG_DEB dpkg-deb)
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/cpack-repack.cmake")

# The source package: hoje-<version>.tar.gz, holding a folder of that name.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME "hoje-${PROJECT_VERSION}")
set(CPACK_SOURCE_INSTALLED_DIRECTORIES "${CPACK_HOJE_SOURCE_STAGE};/")
set(CPACK_SOURCE_IGNORE_FILES "")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "hoje-${PROJECT_VERSION}-win64")
elseif(HOJE_STATIC)
  # A static program runs on any Linux of its architecture: a .tar.gz for
  # all of them.
  set(CPACK_GENERATOR TGZ)
  string(TOLOWER "hoje-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}"
    CPACK_PACKAGE_FILE_NAME)
else()
  # A program linked against the system's C library is for that system: a
  # Debian package.
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_CONTACT "${HOJE_PACKAGE_CONTACT}")

  # hoje_<version>_<architecture>.deb; Depends found from the binary.
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
