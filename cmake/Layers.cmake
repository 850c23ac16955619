# brimlet_layer(<target> [EXCLUDE <regex>]): a library of every source file below the current folder.
function(brimlet_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" EXCLUDE "")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *.cpp *.h)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX ${ARG_EXCLUDE})
  endif()
  add_library(${target} STATIC ${sources})
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
endfunction()

add_custom_target(check_includes ALL
  COMMAND ${CMAKE_COMMAND} -P cmake/CheckIncludes.cmake
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Checking that includes point one way")
