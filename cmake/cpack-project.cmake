# Read by CPack before it makes each package (CPACK_PROJECT_CONFIG_FILE).
#
# It dates everything in the package at one time that the sources fix, so
# that two packages of one commit are the same, byte for byte, wherever and
# whenever they are made: CPack stamps every file and archive member with
# SOURCE_DATE_EPOCH where the environment sets it. A time that the user sets
# wins. In a git checkout it is the time of the commit; elsewhere (the
# source package, say, where every file carries that time) the time the
# changelog last changed. A .zip dates its members in local time, so the
# packaging's time zone is UTC, wherever it runs.
#
# For the source package, it lays out the files that git tracks, with the
# modes that git gives them, in a folder of their own, which CPack then
# packs: no build tree, no .git, nothing else of the checkout. (The folders'
# modes are set when the package is packed again, cmake/cpack-repack.cmake.)

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "")
  if(CPACK_HOJE_GIT AND EXISTS "${CPACK_HOJE_SOURCE_DIR}/.git")
    execute_process(COMMAND "${CPACK_HOJE_GIT}" -C "${CPACK_HOJE_SOURCE_DIR}" log -1 --format=%ct
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
    if(NOT rc EQUAL 0)
      set(epoch "")
    endif()
  endif()
  if(epoch STREQUAL "")
    file(TIMESTAMP "${CPACK_HOJE_SOURCE_DIR}/packaging/changelog" epoch "%s" UTC)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
set(ENV{TZ} UTC)

# The source configuration packs CPACK_INSTALLED_DIRECTORIES; the binary
# one installs the build tree instead.
if(DEFINED CPACK_INSTALLED_DIRECTORIES)
  if(NOT CPACK_HOJE_GIT OR NOT EXISTS "${CPACK_HOJE_SOURCE_DIR}/.git")
    message(FATAL_ERROR "The source package is made from a git checkout: it holds the files that git tracks")
  endif()
  execute_process(COMMAND "${CPACK_HOJE_GIT}" -C "${CPACK_HOJE_SOURCE_DIR}" -c core.quotePath=false
      ls-files --stage
    OUTPUT_VARIABLE tracked COMMAND_ERROR_IS_FATAL ANY)
  set(stage "${CPACK_HOJE_SOURCE_STAGE}")
  file(REMOVE_RECURSE "${stage}")
  # Lines of "mode object stage<TAB>path".
  string(REGEX MATCHALL "[^\n]+" tracked "${tracked}")
  foreach(entry IN LISTS tracked)
    string(REGEX REPLACE "^([0-7]+) [^\t]*\t(.*)$" "\\1;\\2" entry "${entry}")
    list(GET entry 0 mode)
    list(GET entry 1 path)
    set(permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    if(mode STREQUAL "100755")
      list(APPEND permissions OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
    endif()
    get_filename_component(dir "${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${stage}/${dir}")
    file(COPY_FILE "${CPACK_HOJE_SOURCE_DIR}/${path}" "${stage}/${path}")
    file(CHMOD "${stage}/${path}" PERMISSIONS ${permissions})
  endforeach()
endif()
