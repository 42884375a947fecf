# Warnings for one target: the compiler's own spelling of "all and extra, pedantic", and errors
# instead of warnings where the build asks for them.
function(coincidenze_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${COINCIDENZE_WARNINGS_AS_ERRORS}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
      $<$<BOOL:${COINCIDENZE_WARNINGS_AS_ERRORS}>:-Werror>)
  endif()
endfunction()
