find_program(CARGO cargo REQUIRED)

# Crates are optimised whatever the preset, so all presets share one folder for them.
set(CARGO_TARGET_DIR ${PROJECT_SOURCE_DIR}/build/cargo)

# cargo_build(<crate folder> <output>...): the rule by which a crate yields these files.
function(cargo_build crate)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${crate}/src/*.rs)
  file(GLOB settings ${crate}/Cargo.* ${crate}/build.rs)
  file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${crate})
  add_custom_command(
    OUTPUT ${ARGN}
    COMMAND ${CMAKE_COMMAND} -E env CARGO_TARGET_DIR=${CARGO_TARGET_DIR} ${CARGO} build --release --locked
    WORKING_DIRECTORY ${crate}
    DEPENDS ${sources} ${settings}
    COMMENT "Building the crate in ${name}"
    VERBATIM)
endfunction()
