//! Generates the C++ side of the bridge. CMake compiles it, with the project's own compiler and flags.

fn main() {
    let _ = cxx_build::bridge("src/bridge.rs");
    println!("cargo::rerun-if-changed=src/bridge.rs");
}
