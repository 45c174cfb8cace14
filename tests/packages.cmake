# Registered where HOJE_TEST_PACKAGES is on (the test presets): the checks
# of the project's own release files, the versions that they name, the
# .deb and what lintian says of it, the source package. A distribution
# makes its packages its own way, from the install. Included from
# CMakeLists.txt beside it.

# The changelog's newest entry and the README's release files are for this
# version, the changelog's date is the one that dpkg reads, and the README
# names each release file that the table of builds makes, and no other:
# the check that packaging/release makes before it builds anything.
find_program(HOJE_PARSECHANGELOG dpkg-parsechangelog NO_CACHE)
hoje_check(NAME package.version REQUIRED_BY PACKAGES
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
          -DPARSECHANGELOG=${HOJE_PARSECHANGELOG} -DDPKG=${HOJE_DPKG}
          -P ${PROJECT_SOURCE_DIR}/packaging/check-version.cmake)

# The Linux packages: what the .deb holds, and what lintian says of it;
# made from the other build, with its other install folders, it is the
# same, byte for byte.
set(packages "${CMAKE_CURRENT_BINARY_DIR}/packages")
find_program(HOJE_DPKG_DEB dpkg-deb NO_CACHE)
find_program(HOJE_DPKG_SHLIBDEPS dpkg-shlibdeps NO_CACHE)
find_program(HOJE_DPKG_GENCONTROL dpkg-gencontrol NO_CACHE)
if(NOT HOJE_DPKG OR NOT HOJE_DPKG_DEB OR NOT HOJE_DPKG_SHLIBDEPS OR NOT HOJE_DPKG_GENCONTROL)
  add_skipped_test(package.linux
    "Linux package checks skipped: not found: dpkg, dpkg-deb, dpkg-shlibdeps or dpkg-gencontrol (Debian: dpkg-dev)"
    PACKAGES)
else()
  hoje_check(NAME package.linux SETS linux_packages REQUIRED_BY PACKAGES
    COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR} -DCONFIG=$<CONFIG> -DDIR=${packages}
            -DPACKAGE=${HOJE_PACKAGE_FILE} -DVERSION=${PROJECT_VERSION} -DCHANGELOG=${PROJECT_SOURCE_DIR}/packaging/changelog
            -DREADELF=${CMAKE_READELF} -DREADME=${PROJECT_SOURCE_DIR}/README.md
            -DFORTIFY=$<AND:${HOJE_FORTIFIED_CONFIG},$<STREQUAL:${CMAKE_CXX_COMPILER_ID},GNU>>
            "-DTEXT=${HOJE_EXPECTED_TEXT}" -P ${checks}/check-packages.cmake)
  hoje_check(NAME package.layout AFTER linux_packages rebuilt REQUIRED_BY PACKAGES
    COMMAND ${CMAKE_COMMAND} -DSCRIPT=${rebuilt}/dist.cmake -DDIR=${CMAKE_CURRENT_BINARY_DIR}/layout
            -DEXPECT=${packages}/${HOJE_PACKAGE_FILE} -P ${checks}/check-layout.cmake)
  find_program(HOJE_LINTIAN lintian NO_CACHE)
  if(NOT HOJE_LINTIAN)
    add_skipped_test(package.lintian "lintian skipped: not found (Debian: lintian)" PACKAGES)
  else()
    # Any tag that lintian shows fails, even the pedantic ones.
    hoje_check(NAME package.lintian AFTER linux_packages REQUIRED_BY PACKAGES
      COMMAND ${CMAKE_COMMAND} -DLINTIAN=${HOJE_LINTIAN} -DPACKAGE=${packages}/${HOJE_PACKAGE_FILE}
              -P ${checks}/check-lintian.cmake)
  endif()
endif()

# The source package holds the files of the commit, and builds.
find_program(HOJE_GIT git NO_CACHE)
set(git_reads 1)
set(why "git is not found (Debian: git)")
if(HOJE_GIT)
  execute_process(COMMAND ${HOJE_GIT} -C ${PROJECT_SOURCE_DIR} rev-parse --show-toplevel
    OUTPUT_VARIABLE toplevel OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE git_reads
    ERROR_VARIABLE git_says ERROR_STRIP_TRAILING_WHITESPACE)
  set(why "the sources are not a checkout of their own")
  if(git_says MATCHES "dubious ownership")
    set(why "git refuses the checkout, which another user owns (git's safe.directory)")
  endif()
endif()
# (every-build.cmake's release check reads checkout and why too.) Sources
# that are no checkout cannot make it, whatever is installed: only a
# checkout without git fails where the package checks are required.
set(checkout ON)
if(NOT git_reads EQUAL 0 OR NOT toplevel STREQUAL PROJECT_SOURCE_DIR)
  set(checkout OFF)
  set(part "")
  if(NOT HOJE_GIT AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    set(part PACKAGES)
  endif()
  add_skipped_test(package.source "Source package check skipped: ${why}" ${part})
else()
  hoje_check(NAME package.source TIMEOUT 300 REQUIRED_BY PACKAGES
    COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR} -DCONFIG=$<CONFIG>
            -DDIR=${CMAKE_CURRENT_BINARY_DIR}/source-package -DNAME=hoje-${PROJECT_VERSION}
            -DGIT=${HOJE_GIT} -DSOURCE=${PROJECT_SOURCE_DIR} "-DTEXT=${HOJE_EXPECTED_TEXT}"
            -P ${checks}/check-source.cmake)
endif()
