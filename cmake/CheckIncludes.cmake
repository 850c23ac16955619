# Fails the build when a module includes one that stands above it in this list. A module is a folder, or a
# header and a source file of that name. Run from the project's root.
cmake_minimum_required(VERSION 3.25)

set(modules
  src/main
  src/window
  src/commands
  src/onboarding
  src/worker
  src/app
  src/settings
  src/qr

  wallet/wallet
  wallet/shield
  wallet/tx
  wallet/sync
  wallet/sapling
  wallet/rpc
  wallet/storage
  wallet/orchard_pool
  wallet/viewkey
  wallet/keys
  wallet/folders
  wallet/amount
  wallet/text
  wallet/error
  wallet/params
  wallet/protocol

  zcash
  platform)

function(rank_of path result)
  string(REGEX MATCH "^((src|wallet)/[a-z_]+|zcash|platform)" module "${path}")
  list(FIND modules "${module}" rank)
  set(${result} ${rank} PARENT_SCOPE)
endfunction()

foreach(layer src wallet zcash platform)
  file(GLOB_RECURSE files RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${layer}/*.h ${layer}/*.cpp)
  foreach(file IN LISTS files)
    rank_of(${file} own_rank)
    if(own_rank EQUAL -1)
      message(SEND_ERROR "${file} belongs to no module of cmake/CheckIncludes.cmake")
    endif()
    file(STRINGS ${file} includes REGEX "^#include \"(src|wallet|zcash|platform|tests|bench)/")
    list(TRANSFORM includes REPLACE "^#include \"([^\"]+)\".*" "\\1")
    foreach(included IN LISTS includes)
      rank_of(${included} rank)
      if(rank LESS own_rank)
        message(SEND_ERROR "${file} includes ${included}, which stands above it")
      endif()
    endforeach()
  endforeach()
endforeach()
