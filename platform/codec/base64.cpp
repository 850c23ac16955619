/*
 * Wraps libsodium's Base64 functions in the standard, padded variant. One template encodes into
 * either an ordinary or a secret string, and decoding is strict, so an accepted text is the only
 * spelling of its bytes.
 */
#include "platform/codec/base64.h"

#include <sodium.h>

namespace platform {
namespace {

constexpr int VARIANT = sodium_base64_VARIANT_ORIGINAL;

template <class Text>
Text encode(ByteView bytes) {
  Text text;
  // The length includes the closing zero: 3 bytes ask for 5 characters, of which 4 are kept.
  text.resize(sodium_base64_encoded_len(bytes.size(), VARIANT));
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), VARIANT);
  text.resize(text.size() - 1);  // libsodium ends the text with a zero.
  return text;
}

}  // namespace

std::string to_base64(ByteView bytes) { return encode<std::string>(bytes); }

SecretString secret_to_base64(ByteView bytes) { return encode<SecretString>(bytes); }

std::optional<Bytes> from_base64(std::string_view text) {
  if (text.empty()) return Bytes{};
  // Where char is signed, libsodium takes bytes above ASCII for digits.
  if (std::ranges::any_of(bytes_of(text), [](std::uint8_t byte) { return byte >= 0x80; }))
    return std::nullopt;
  // Eight characters give room for 7 bytes, one more than they can hold. Rounding down only
  // shortens the buffer for lengths that are not a multiple of four, which lack padding and are
  // refused anyway.
  Bytes bytes(text.size() / 4 * 3 + 1);
  std::size_t size = 0;
  // With no characters to ignore and no end pointer, libsodium fails on white space or on anything
  // left after the digits.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &size, nullptr,
                        VARIANT) != 0)
    return std::nullopt;
  bytes.resize(size);
  return bytes;
}

}  // namespace platform
