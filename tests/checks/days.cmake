# other_day(TEXT NUMBER NAME): sets NUMBER and NAME in the caller to the
# day after the one that TEXT names, as its number (Sunday 0) and its
# Portuguese name: what the cases and checks give the program as another
# day, whatever day its text names. Stops where TEXT names no day.
function(other_day text number_var name_var)
  set(days domingo segunda terça quarta quinta sexta sábado)
  foreach(number RANGE 6)
    list(GET days ${number} name)
    if(text MATCHES "(^|[^a-zç])${name}([^a-zç]|$)")
      math(EXPR other "(${number} + 1) % 7")
      list(GET days ${other} other_name)
      set(${number_var} ${other} PARENT_SCOPE)
      set(${name_var} ${other_name} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "the text names no day of the week: ${text}")
endfunction()
