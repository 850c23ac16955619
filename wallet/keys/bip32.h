// Hierarchical derivation of secret keys (BIP 32).
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/crypto/ecdsa.h"
#include "wallet/protocol/prelude.h"

namespace brimlet::keys::bip32 {

/// Added to an index, selects the hardened child.
inline constexpr std::uint32_t HARDENED = 1U << 31;

/// The key at `path` below the master key of a seed of 16, 32 or 64 bytes. A step that yields no valid key
/// fails; it does not move on to the next index.
platform::Result<platform::SecretKey> derive(ByteView seed, std::initializer_list<std::uint32_t> path);

}  // namespace brimlet::keys::bip32
