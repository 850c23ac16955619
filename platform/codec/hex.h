// Hexadecimal text: written in lower case, read in either case, with no prefix and no separator.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "platform/secret.h"

namespace platform {

std::string to_hex(ByteView bytes);

/// Nothing for an odd length or a character that is no digit. Fast, and so not for secrets.
std::optional<Bytes> from_hex(std::string_view text);

/// Decodes a text that spells exactly as many bytes as `target` holds; false for any other text.
[[nodiscard]] bool from_hex_into(std::string_view text, std::span<std::uint8_t> target);

/// Nothing unless the text spells exactly N bytes.
template <std::size_t N>
std::optional<ByteArray<N>> from_hex(std::string_view text) {
  ByteArray<N> bytes;
  if (!from_hex_into(text, bytes)) return std::nullopt;
  return bytes;
}

/// The form in which nodes show hashes: last byte first.
std::string to_reversed_hex(Bytes32 hash);
std::optional<Bytes32> from_reversed_hex(std::string_view text);

/// For secrets: no branch and no memory access depends on the digits.
SecretString secret_to_hex(ByteView bytes);
std::optional<SecretBytes> secret_from_hex(std::string_view text);

}  // namespace platform
