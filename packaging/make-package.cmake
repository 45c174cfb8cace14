# Makes the release package of a build tree, from its stripped install
# tree, with the packaging tools' own options (the target `dist`, through
# the tree's dist.cmake, packaging.cmake).
#
#   cmake -DBUILD=... -DCONFIG=... -DKIND=deb|tar.gz|zip -DNAME=... -DVERSION=...
#         -DOUT=... -DSOURCE=... [-DMAINTAINER=...] [-DHOST_ARCH=...] [-DINSTALL_BINDIR=...
#         -DINSTALL_MANDIR=... -DINSTALL_DOCDIR=...] -P make-package.cmake
#
# OUT, made anew, receives NAME.KIND, where the newest entry of
# packaging/changelog is for VERSION, the build's; otherwise it stops, and
# OUT is left empty. An OUT that holds a release (its SHA256SUMS, as the
# release's build/dist does, where a tree is build/) is not touched: it
# stops, saying so.
#
# - deb: the tree installed under /usr, in bin, share/man and
#   share/doc/hoje whatever the build's install folders (which
#   INSTALL_BINDIR, INSTALL_MANDIR and INSTALL_DOCDIR name), packed by
#   dpkg-deb, owned by root, with the fields of packaging/control and its
#   MAINTAINER, the version of the changelog's newest entry, and a Depends
#   that dpkg-shlibdeps finds for the program;
# - tar.gz: the same tree in a folder NAME, packed by GNU tar in the
#   order of the members' names, owned by root, compressed by gzip with no
#   name or time in its header;
# - zip: the same folder's files, in the order of their names, packed by
#   Info-ZIP's zip with no owner or other extra field.
#
# It stops, saying which, where a tool that the kind needs is missing, or
# the tar is not GNU tar.
# Every member is dated SOURCE_DATE_EPOCH where the environment sets it, and
# otherwise at the newest entry of packaging/changelog, and its folders have the
# mode 755, whatever the umask. So a package depends on its files alone:
# not on the time, the time zone, the file system or the user of the
# packaging, nor on git.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)
set(CHANGELOG "${SOURCE}/packaging/changelog")

if(EXISTS "${OUT}/SHA256SUMS")
  message(FATAL_ERROR "${OUT} holds a release (its SHA256SUMS), which this package would replace: "
    "build the tree in another folder, or give the package another one (cmake -DOUT=... -P ${BUILD}/dist.cmake)")
endif()
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
# A package of one version holds the changelog of another, and a .deb
# takes its version from the changelog, not from its file name.
changelog_version(newest "${CHANGELOG}")
if(NOT newest STREQUAL VERSION)
  message(FATAL_ERROR "The ${KIND} of ${VERSION} cannot be made: the newest entry of ${CHANGELOG} is for ${newest}")
endif()

# tool(VAR NAME PACKAGE): sets VAR to the program NAME, which the Debian
# package PACKAGE has, or stops.
function(tool var name package)
  find_program(${var} ${name})
  if(NOT ${var})
    message(FATAL_ERROR "The ${KIND} cannot be made: ${name} not found (Debian: ${package})")
  endif()
endfunction()
tool(TOUCH touch coreutils)
if(KIND STREQUAL "deb")
  tool(DPKG_DEB dpkg-deb dpkg)
  tool(DPKG_SHLIBDEPS dpkg-shlibdeps dpkg-dev)
  tool(DPKG_GENCONTROL dpkg-gencontrol dpkg-dev)
  # dpkg-deb runs the tar first on PATH.
  tool(TAR tar tar)
elseif(KIND STREQUAL "tar.gz")
  tool(TAR tar tar)
  tool(GZIP gzip gzip)
else()
  tool(ZIP zip zip)
endif()
# The archives are made with GNU tar's options, which no other tar has.
if(TAR)
  execute_process(COMMAND "${TAR}" --version OUTPUT_VARIABLE version ERROR_QUIET)
  if(NOT version MATCHES "^tar \\(GNU tar\\)")
    string(REGEX MATCH "^[^\n]*" version "${version}")
    message(FATAL_ERROR "The ${KIND} cannot be made: it needs GNU tar (Debian: tar), and ${TAR} is another one: '${version}'")
  endif()
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  changelog_date(epoch "${CHANGELOG}")
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
# zip dates its members in local time.
set(ENV{TZ} UTC)

set(work "${OUT}.stage")
file(REMOVE_RECURSE "${work}")
if(KIND STREQUAL "deb")
  # Laid out as Debian's own package builds lay it out, as dpkg-shlibdeps
  # wants it: the tree in debian/<package>, beside debian/control.
  set(root "${work}/debian/hoje")
  set(top "${root}/usr")
else()
  set(root "${work}/${NAME}")
  set(top "${root}")
endif()
if(KIND STREQUAL "zip")
  # Everything in one folder, whatever the install folders.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DESTDIR
            ${CMAKE_COMMAND} --install "${BUILD}" --config "${CONFIG}" --prefix "${root}" --strip
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
else()
  # Installed under /usr in a folder of its own, in the install folders
  # that the build was configured with (sbin, or absolute ones, say), and
  # moved from there into the package's own: bin, share/man and
  # share/doc/hoje, under /usr or the top folder.
  set(installed "${work}/installed")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${installed}"
            ${CMAKE_COMMAND} --install "${BUILD}" --config "${CONFIG}" --prefix /usr --strip
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  foreach(folder DOCDIR:share/doc/hoje MANDIR:share/man BINDIR:bin)
    string(REGEX MATCH "^([A-Z]+):(.*)$" _ "${folder}")
    set(from "${INSTALL_${CMAKE_MATCH_1}}")
    set(to "${top}/${CMAKE_MATCH_2}")
    cmake_path(ABSOLUTE_PATH from BASE_DIRECTORY /usr)
    set(from "${installed}${from}")
    file(GLOB_RECURSE moved RELATIVE "${from}" "${from}/*")
    foreach(path IN LISTS moved)
      get_filename_component(parent "${to}/${path}" DIRECTORY)
      file(MAKE_DIRECTORY "${parent}")
      file(RENAME "${from}/${path}" "${to}/${path}")
    endforeach()
  endforeach()
  file(GLOB_RECURSE left "${installed}/*")
  if(left)
    message(FATAL_ERROR "The ${KIND} cannot be made: the install put files outside its folders for the program, the manual and the documents: ${left}")
  endif()
endif()

# Every path of the tree, relative to it, in the order of their names.
file(GLOB_RECURSE paths LIST_DIRECTORIES true RELATIVE "${root}" "${root}/*")
list(SORT paths)
set(rwxr_xr_x OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(CHMOD_RECURSE "${root}" DIRECTORY_PERMISSIONS ${rwxr_xr_x})
set(files "")
foreach(path IN LISTS paths)
  if(NOT IS_DIRECTORY "${root}/${path}")
    list(APPEND files "${path}")
  endif()
endforeach()

set(package "${OUT}/${NAME}.${KIND}")
if(KIND STREQUAL "deb")
  # The control file, made as Debian's own package builds make it: the
  # libraries the program needs found by dpkg-shlibdeps, the version read
  # from the changelog and the installed size counted by dpkg-gencontrol.
  file(READ "${SOURCE}/packaging/control" control)
  string(CONFIGURE "${control}" control @ONLY)
  file(WRITE "${work}/debian/control" "${control}")
  file(MAKE_DIRECTORY "${root}/DEBIAN")
  # (A cross build's, for HOST_ARCH, with that architecture's libraries.)
  set(for_host "")
  if(HOST_ARCH)
    set(for_host ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=${HOST_ARCH})
  endif()
  execute_process(COMMAND ${for_host} "${DPKG_SHLIBDEPS}" -edebian/hoje/usr/bin/hoje
    WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${for_host} "${DPKG_GENCONTROL}" "-l${CHANGELOG}" -fdebian/files -Pdebian/hoje
    WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)
  set(md5sums "")
  foreach(path IN LISTS files)
    file(MD5 "${root}/${path}" md5)
    string(APPEND md5sums "${md5}  ${path}\n")
  endforeach()
  file(WRITE "${root}/DEBIAN/md5sums" "${md5sums}")
  file(CHMOD "${root}/DEBIAN" DIRECTORY_PERMISSIONS ${rwxr_xr_x})
endif()

# dpkg-deb dates no member later than SOURCE_DATE_EPOCH, but keeps an
# earlier date, and zip has no option for it: every path is dated here.
# (touch -t, which every touch has, takes the time in the zone of TZ, UTC.)
list(TRANSFORM paths PREPEND "${root}/" OUTPUT_VARIABLE absolute)
string(TIMESTAMP stamp "%Y%m%d%H%M.%S" UTC)
execute_process(COMMAND "${TOUCH}" -h -t "${stamp}" "${root}" ${absolute} COMMAND_ERROR_IS_FATAL ANY)

if(KIND STREQUAL "deb")
  execute_process(COMMAND "${DPKG_DEB}" --root-owner-group --build "${root}" "${package}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
elseif(KIND STREQUAL "tar.gz")
  execute_process(
    COMMAND "${TAR}" --create --format=ustar --sort=name --owner=0 --group=0 --numeric-owner
            "--mtime=@${epoch}" "${NAME}"
    COMMAND "${GZIP}" -9 -n
    WORKING_DIRECTORY "${work}" OUTPUT_FILE "${package}" COMMAND_ERROR_IS_FATAL ANY)
else()
  list(TRANSFORM files PREPEND "${NAME}/")
  execute_process(COMMAND "${ZIP}" -X -D -9 -q "${package}" ${files}
    WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)
endif()
file(REMOVE_RECURSE "${work}")
message(STATUS "${package}")
