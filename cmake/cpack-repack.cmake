# Run by CPack after it makes each package, before it moves it to its output
# folder (CPACK_POST_BUILD_SCRIPTS).
#
# CPack (of CMake 3.25) writes things of the file system that it packs on
# into the packages: it adds the members of a .tar.gz or a .zip in the order
# that the file system lists each folder, which differs from one file system
# to another, even between two ext4 ones; it makes them owned by the
# packaging user; and it counts in a .deb's Installed-Size the sizes that the
# file system gives its folders. So each package is packed again here, from
# the tree that CPack staged, in a form that depends on that tree alone,
# dated SOURCE_DATE_EPOCH (cmake/cpack-project.cmake):
#
# - a .tar.gz, by GNU tar: its members in the order of their names, owned
#   by root, compressed with no name or time in the header;
# - a .zip, by cmake -E tar: its files in the order of their names;
# - a .deb, by dpkg-deb: owned by root, every file dated at that time, with
#   the Installed-Size that dpkg counts (a KiB for each folder, each file's
#   size rounded up to a KiB).

set(top "${CPACK_TOPLEVEL_DIRECTORY}")

# The paths below `dir`, relative to `base`, in the order of their names:
# all of them, or (FILES) the files alone.
function(members var base dir)
  file(GLOB_RECURSE paths LIST_DIRECTORIES true RELATIVE "${base}" "${dir}/*")
  if(ARGN STREQUAL "FILES")
    set(files "")
    foreach(path IN LISTS paths)
      if(NOT IS_DIRECTORY "${base}/${path}")
        list(APPEND files "${path}")
      endif()
    endforeach()
    set(paths "${files}")
  endif()
  list(SORT paths)
  set(${var} "${paths}" PARENT_SCOPE)
endfunction()

set(rwxr_xr_x OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Gives the folders among `paths` (relative to `base`) the mode 755, which
# CPack's own folders owe to the umask.
function(open_folders base)
  foreach(path IN LISTS ARGN)
    if(IS_DIRECTORY "${base}/${path}")
      file(CHMOD "${base}/${path}" PERMISSIONS ${rwxr_xr_x})
    endif()
  endforeach()
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${package}" NAME)
  if(name MATCHES "^(.+)\\.tar\\.gz$")
    members(paths "${top}" "${top}/${CMAKE_MATCH_1}")
    open_folders("${top}" ${paths})
    list(JOIN paths "\n" list)
    file(WRITE "${top}/members" "${list}\n")
    execute_process(
      COMMAND "${CPACK_HOJE_TAR}" --create --format=ustar --no-recursion
              --owner=root:0 --group=root:0 "--mtime=@$ENV{SOURCE_DATE_EPOCH}"
              --verbatim-files-from --files-from=members
      COMMAND "${CPACK_HOJE_GZIP}" -9 -n
      WORKING_DIRECTORY "${top}" OUTPUT_FILE "${package}" COMMAND_ERROR_IS_FATAL ANY)
  elseif(name MATCHES "^(.+)\\.zip$")
    members(paths "${top}" "${top}/${CMAKE_MATCH_1}" FILES)
    file(REMOVE "${package}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${package}" --format=zip -- ${paths}
      WORKING_DIRECTORY "${top}" COMMAND_ERROR_IS_FATAL ANY)
  elseif(name MATCHES "\\.deb$")
    set(stage "${CPACK_TEMPORARY_DIRECTORY}")
    set(tree "${top}/repacked")
    file(REMOVE_RECURSE "${tree}")
    file(MAKE_DIRECTORY "${tree}/DEBIAN")
    file(COPY "${stage}/md5sums" DESTINATION "${tree}/DEBIAN")
    # The stage holds the installed tree beside what CPack made of it.
    file(GLOB installed "${stage}/*")
    list(FILTER installed EXCLUDE REGEX "/(control|md5sums|debian-binary|control\\.tar\\.gz|data\\.tar\\.gz)$")
    file(COPY ${installed} DESTINATION "${tree}")
    members(paths "${tree}" "${tree}")
    list(FILTER paths EXCLUDE REGEX "^DEBIAN(/|$)")
    open_folders("${tree}" . DEBIAN ${paths})
    set(kib 0)
    foreach(path IN LISTS paths)
      if(IS_DIRECTORY "${tree}/${path}")
        math(EXPR kib "${kib} + 1")
      else()
        file(SIZE "${tree}/${path}" size)
        math(EXPR kib "${kib} + (${size} + 1023) / 1024")
      endif()
    endforeach()
    # dpkg-deb dates no file later than SOURCE_DATE_EPOCH, but keeps an
    # earlier date: date them all at that time.
    list(TRANSFORM paths PREPEND "${tree}/")
    execute_process(COMMAND "${CPACK_HOJE_TOUCH}" -h -d "@$ENV{SOURCE_DATE_EPOCH}" "${tree}" "${tree}/DEBIAN" ${paths}
      COMMAND_ERROR_IS_FATAL ANY)
    file(READ "${stage}/control" control)
    string(REGEX REPLACE "Installed-Size: [0-9]+" "Installed-Size: ${kib}" control "${control}")
    file(WRITE "${tree}/DEBIAN/control" "${control}")
    execute_process(COMMAND "${CPACK_HOJE_DPKG_DEB}" --root-owner-group -Zgzip --build "${tree}" "${package}"
      OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
