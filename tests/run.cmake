# Helpers for the check scripts.

# run(COMMAND [ARG...]): runs the command, stops the script with its output
# unless it succeeds, and sets `out` in the caller to what it wrote
# (standard output and standard error together).
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command}: ${rc}\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# make_package(CPACK CONFIG DIR NAME): makes the package NAME of a build tree
# (its CPackConfig.cmake, CONFIG) twice, into DIR, made anew, and into
# DIR/again a second or more later and in another time zone, and stops the
# script unless the two are the same, byte for byte: nothing of the time,
# the zone or the folder of a packaging may go into it. Sets `package` in
# the caller to DIR/NAME.
function(make_package cpack config dir name)
  file(REMOVE_RECURSE "${dir}")
  run(${CMAKE_COMMAND} -E env TZ=UTC0 "${cpack}" --config "${config}" -B "${dir}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
  run(${CMAKE_COMMAND} -E env TZ=JST-9 "${cpack}" --config "${config}" -B "${dir}/again")
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${dir}/${name}" "${dir}/again/${name}"
    RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${dir}/${name} and ${dir}/again/${name}, made a second apart in two time zones, differ")
  endif()
  set(package "${dir}/${name}" PARENT_SCOPE)
endfunction()

# require_sorted(WHAT PATH...): stops the script unless the paths of an
# archive's members come in the order of their names, the one order that
# no file system decides.
function(require_sorted what)
  set(sorted "${ARGN}")
  list(SORT sorted)
  if(NOT sorted STREQUAL "${ARGN}")
    list(JOIN ARGN "\n  " members)
    message(FATAL_ERROR "${what}: its members are not in the order of their names:\n  ${members}")
  endif()
endfunction()
