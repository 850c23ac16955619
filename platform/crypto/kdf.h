// Keys from passwords.
#pragma once

#include <cstdint>

#include "platform/bytes.h"
#include "platform/result.h"
#include "platform/secret.h"

namespace platform {

SecretArray<64> pbkdf2_hmac_sha512(ByteView password, ByteView salt, int iterations);

struct Argon2Costs {
  std::uint32_t memory_kib;
  std::uint32_t passes;
  std::uint32_t lanes;
};

/// Argon2id, version 0x13. It takes whatever memory and time `costs` ask for, and a thread for each lane. A
/// refusal is told in Argon2's own words, in lower case: "salt is too short".
Result<SecretArray<32>> argon2id(ByteView password, ByteView salt, const Argon2Costs& costs);

}  // namespace platform
