// Bech32 (BIP 173) and Bech32m (BIP 350) over whole bytes. Shielded addresses and keys are longer than the 90
// characters that those allow, so any limit on length is the caller's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "platform/secret.h"

namespace platform {

/// Each value is what a valid text's checksum comes to.
enum class Bech32Checksum : std::uint32_t { Classic = 1, Modified = 0x2BC830A3 };

struct Bech32 {
  std::string prefix;  ///< The human-readable part as it was written: in capitals if the text was.
  Bech32Checksum checksum;
  SecretBytes data;  ///< May be a viewing key.
};

/// `prefix` is in lower case, and so is the result.
std::string to_bech32(std::string_view prefix, ByteView data, Bech32Checksum checksum);

/// Nothing for mixed case, a foreign character, a wrong checksum, or data that is not whole bytes.
std::optional<Bech32> from_bech32(std::string_view text);

}  // namespace platform
