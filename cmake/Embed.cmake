# Writes the C++ source OUTPUT that defines what src/window/embedded.h declares. Runs at build time, with the
# paths of the programs BROTLI and OPENSSL and of the project's root SOURCE_DIR.
cmake_minimum_required(VERSION 3.25)

# A std::string_view literal of the file's bytes.
function(literal_of file result)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
  set(${result} "\"${escaped}\"sv" PARENT_SCOPE)
endfunction()

function(run)
  execute_process(${ARGN} COMMAND_ERROR_IS_FATAL ANY OUTPUT_VARIABLE output OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(output "${output}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE paths RELATIVE ${SOURCE_DIR}/ui ${SOURCE_DIR}/ui/*)
foreach(path IN LISTS paths)
  set(file ${SOURCE_DIR}/ui/${path})
  file(SIZE ${file} size)
  run(COMMAND ${BROTLI} --best --force --no-copy-stat --output=${OUTPUT}.br ${file})
  literal_of(${OUTPUT}.br compressed)
  set(digest "")
  if(path MATCHES "\\.js$")
    run(COMMAND ${OPENSSL} dgst -sha256 -binary ${file} COMMAND ${OPENSSL} base64)
    set(digest "'sha256-${output}'")
  endif()
  string(APPEND assets "    {\"/${path}\", ${size}, \"${digest}\", ${compressed}},\n")
endforeach()
file(REMOVE ${OUTPUT}.br)

literal_of(${SOURCE_DIR}/src/window/bridge.js bridge)
literal_of(${SOURCE_DIR}/src/window/icon.rgba icon)

file(WRITE ${OUTPUT} "// Written by cmake/Embed.cmake.
#include \"src/window/embedded.h\"

namespace brimlet::window::embedded {

using namespace std::string_view_literals;

constexpr File TABLE[] = {
${assets}};

constinit const std::span<const File> FILES = TABLE;
constinit const std::string_view BRIDGE_SCRIPT = ${bridge};
constinit const std::string_view ICON = ${icon};

}  // namespace brimlet::window::embedded
")
