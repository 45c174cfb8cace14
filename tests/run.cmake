# run(COMMAND [ARG...]) for the check scripts: runs the command, stops the
# script with its output unless it succeeds, and sets `out` in the caller to
# what it wrote (standard output and standard error together).

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command}: ${rc}\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()
