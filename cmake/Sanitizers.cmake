# A sanitized build leaves out the window and the benchmarks. It needs Clang.
set(BRIMLET_SANITIZERS "" CACHE STRING "The value of -fsanitize, or empty for an ordinary build")
if(BRIMLET_SANITIZERS)
  add_compile_options(-fsanitize=${BRIMLET_SANITIZERS} -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${BRIMLET_SANITIZERS})
endif()

# precompile_when_sanitized(<target> <header>...): for the target and for all that link it. Parsing these
# headers is most of an unoptimised compile. The ordinary build does without, and so finds a missing include.
function(precompile_when_sanitized target)
  if(BRIMLET_SANITIZERS)
    target_precompile_headers(${target} PUBLIC ${ARGN})
  endif()
endfunction()
