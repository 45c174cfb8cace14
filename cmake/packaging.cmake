# Release packages, made from the install tree by the packaging tools
# themselves (cmake/make-package.cmake), and the source package, made by git
# (cmake/make-source-package.cmake). Included from the top-level
# CMakeLists.txt, after the install rules.
#
#   cmake --build <tree> --target dist          # <tree>/dist/<package>
#   cmake --build <tree> --target dist_source   # <tree>/dist-source/hoje-<version>.tar.gz
#
# A build tree makes the package of its kind: a .zip of hoje.exe on
# Windows, a .tar.gz of the static program (HOJE_STATIC), which runs on
# any Linux of its architecture, and otherwise a Debian package of the
# program linked against the system's C library.

find_program(HOJE_TOUCH touch)
find_program(HOJE_GZIP gzip)
set(tools HOJE_TOUCH "touch (Debian: coreutils)")
set(package_args "")
if(WIN32)
  set(kind zip)
  set(name "hoje-${PROJECT_VERSION}-win64")
  find_program(HOJE_ZIP zip)
  list(APPEND tools HOJE_ZIP "zip (Debian: zip)")
  list(APPEND package_args -DZIP=${HOJE_ZIP})
elseif(HOJE_STATIC)
  set(kind tar.gz)
  string(TOLOWER "hoje-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" name)
  find_program(HOJE_TAR NAMES gtar tar)
  list(APPEND tools HOJE_TAR "GNU tar (Debian: tar)" HOJE_GZIP "gzip (Debian: gzip)")
  list(APPEND package_args -DTAR=${HOJE_TAR} -DGZIP=${HOJE_GZIP})
else()
  set(kind deb)
  find_program(HOJE_DPKG dpkg)
  find_program(HOJE_DPKG_DEB dpkg-deb)
  find_program(HOJE_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(HOJE_DPKG_GENCONTROL dpkg-gencontrol)
  list(APPEND tools HOJE_DPKG "dpkg (Debian: dpkg)" HOJE_DPKG_DEB "dpkg-deb (Debian: dpkg)"
    HOJE_DPKG_SHLIBDEPS "dpkg-shlibdeps (Debian: dpkg-dev)"
    HOJE_DPKG_GENCONTROL "dpkg-gencontrol (Debian: dpkg-dev)")
  set(arch unknown)
  if(HOJE_DPKG)
    execute_process(COMMAND ${HOJE_DPKG} --print-architecture
      OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set(name "hoje_${PROJECT_VERSION}_${arch}")
  list(APPEND package_args -DDPKG_DEB=${HOJE_DPKG_DEB} -DDPKG_SHLIBDEPS=${HOJE_DPKG_SHLIBDEPS}
    -DDPKG_GENCONTROL=${HOJE_DPKG_GENCONTROL} -DCONTROL=${PROJECT_SOURCE_DIR}/packaging/control
    "-DMAINTAINER=${HOJE_PACKAGE_CONTACT}")
endif()
# The file name of this tree's package, for the tests.
set(HOJE_PACKAGE_FILE "${name}.${kind}")

# Without a tool it needs, the target says which, and fails.
set(missing "")
while(tools)
  list(POP_FRONT tools var what)
  if(NOT ${var})
    list(APPEND missing "${what}")
  endif()
endwhile()
if(missing)
  list(JOIN missing ", " missing)
  add_custom_target(dist
    COMMAND ${CMAKE_COMMAND} -E echo "The ${kind} cannot be made: not found: ${missing}"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
else()
  add_custom_target(dist
    COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR} -DCONFIG=$<CONFIG>
            -DKIND=${kind} -DNAME=${name} -DOUT=${PROJECT_BINARY_DIR}/dist
            -DCHANGELOG=${PROJECT_SOURCE_DIR}/packaging/changelog -DTOUCH=${HOJE_TOUCH}
            ${package_args} -P ${PROJECT_SOURCE_DIR}/cmake/make-package.cmake
    VERBATIM)
endif()
add_dependencies(dist hoje)
if(TARGET hoje_docs)
  add_dependencies(dist hoje_docs)
endif()

find_package(Git QUIET)
add_custom_target(dist_source
  COMMAND ${CMAKE_COMMAND} -DGIT=${GIT_EXECUTABLE} -DGZIP=${HOJE_GZIP}
          -DSOURCE=${PROJECT_SOURCE_DIR} -DNAME=hoje-${PROJECT_VERSION}
          -DOUT=${PROJECT_BINARY_DIR}/dist-source
          -P ${PROJECT_SOURCE_DIR}/cmake/make-source-package.cmake
  VERBATIM)

# CPack makes no package of this project: cpack, run in the tree, says what
# does, and stops.
foreach(config CPackConfig CPackSourceConfig)
  file(WRITE ${PROJECT_BINARY_DIR}/${config}.cmake
    "message(FATAL_ERROR \"hoje's packages are made by dpkg-deb, GNU tar, zip and git, not by CPack: \"
  \"cmake --build ${PROJECT_BINARY_DIR} --target dist (or dist_source); packaging/release makes them all\")\n")
endforeach()
