// Private to this folder.
#pragma once

#include <sodium.h>

#include "platform/panic.h"

namespace platform {

/// Opens the random source and picks the fastest code for this processor; to be called before libsodium's
/// ciphers, hashes and generator are used.
inline void ensure_sodium() {
  static const bool ready = sodium_init() >= 0;
  invariant(ready, "libsodium could not be initialised");
}

}  // namespace platform
