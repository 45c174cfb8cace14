# Read by CPack before it makes each package (CPACK_PROJECT_CONFIG_FILE):
# dates everything in the package at one time that the sources fix, so that
# two packages of one commit are the same, byte for byte, wherever and
# whenever they are made. CPack stamps every file and archive member with
# SOURCE_DATE_EPOCH where the environment sets it.
#
# A .zip dates its members in local time: the packaging's time zone is UTC,
# wherever it runs.
#
# A time that the user sets wins. In a git checkout it is the time of the
# commit; elsewhere (the source package, say, where every file carries that
# time) the time the changelog was last changed.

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
