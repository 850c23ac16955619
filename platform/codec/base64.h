// Base64 in the standard alphabet of RFC 4648, with fill characters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "platform/secret.h"

namespace platform {

std::string to_base64(ByteView bytes);
SecretString secret_to_base64(ByteView bytes);

/// Accepts only what `to_base64` writes: no white space, no missing or extra "=", no spare bit set.
std::optional<Bytes> from_base64(std::string_view text);

}  // namespace platform
