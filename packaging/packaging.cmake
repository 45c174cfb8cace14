# Release packages, made from the install tree by the packaging tools
# themselves (make-package.cmake), and the source package, made by git
# (make-source-package.cmake). Included from the top-level
# CMakeLists.txt, after the install rules.
#
#   cmake --build <tree> --target dist          # <tree>/dist/<package>
#   cmake --build <tree> --target dist_source   # <tree>/dist-source/hoje-<version>.tar.gz
#
# A build tree makes the package of its kind: a .zip of hoje.exe on
# Windows, a .tar.gz of the static program (HOJE_STATIC), which runs on
# any Linux of its architecture, and otherwise a Debian package of the
# program linked against the system's C library.

if(WIN32)
  set(kind zip)
  set(name "hoje-${PROJECT_VERSION}-win64")
elseif(HOJE_STATIC)
  set(kind tar.gz)
  string(TOLOWER "hoje-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" name)
else()
  set(kind deb)
  set(arch unknown)
  find_program(HOJE_DPKG dpkg NO_CACHE)
  if(HOJE_DPKG)
    execute_process(COMMAND ${HOJE_DPKG} --print-architecture
      OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set(name "hoje_${PROJECT_VERSION}_${arch}")
endif()
# The file name of this tree's package, for the tests.
set(HOJE_PACKAGE_FILE "${name}.${kind}")

# The commands that make this tree's packages, as scripts: the targets run
# them, after building what they hold; the tests run them as they are, so
# that a check builds nothing that other checks are running.
#
#   cmake [-DCONFIG=...] [-DOUT=...] -P <tree>/dist.cmake          # OUT: <tree>/dist
#   cmake [-DOUT=...] -P <tree>/dist-source.cmake                  # OUT: <tree>/dist-source
file(WRITE ${PROJECT_BINARY_DIR}/dist.cmake "\
# Makes the package of this tree, from what it has built.
set(BUILD [==[${PROJECT_BINARY_DIR}]==])
set(KIND ${kind})
set(NAME ${name})
set(VERSION ${PROJECT_VERSION})
set(SOURCE [==[${PROJECT_SOURCE_DIR}]==])
set(MAINTAINER [==[${HOJE_PACKAGE_CONTACT}]==])
if(NOT DEFINED CONFIG)
  set(CONFIG Release)
endif()
if(NOT DEFINED OUT)
  set(OUT \${BUILD}/dist)
endif()
include([==[${CMAKE_CURRENT_LIST_DIR}/make-package.cmake]==])
")
file(WRITE ${PROJECT_BINARY_DIR}/dist-source.cmake "\
# Makes the source package of this tree's sources.
set(SOURCE [==[${PROJECT_SOURCE_DIR}]==])
set(NAME hoje-${PROJECT_VERSION})
if(NOT DEFINED OUT)
  set(OUT [==[${PROJECT_BINARY_DIR}/dist-source]==])
endif()
include([==[${CMAKE_CURRENT_LIST_DIR}/make-source-package.cmake]==])
")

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
  file(WRITE ${PROJECT_BINARY_DIR}/${config}.cmake
    "message(FATAL_ERROR \"hoje's packages are made by dpkg-deb, GNU tar, zip and git, not by CPack: \"
  \"cmake --build ${PROJECT_BINARY_DIR} --target dist (or dist_source); packaging/release makes them all\")\n")
endforeach()
