// Base58Check: a payload and four bytes of its double SHA-256, in Bitcoin's alphabet.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "platform/secret.h"

namespace platform {

std::string to_base58check(ByteView payload);

/// The payload, which may be a private key. Nothing for a foreign character, a wrong checksum, or a text far
/// longer than any address or key.
std::optional<SecretBytes> from_base58check(std::string_view text);

}  // namespace platform
