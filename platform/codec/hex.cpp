#include "platform/codec/hex.h"

#include <sodium.h>

namespace platform {
namespace {

constexpr std::string_view DIGITS = "0123456789abcdef";
constexpr std::string_view UPPER_DIGITS = "0123456789ABCDEF";
constexpr std::uint8_t NOT_A_DIGIT = 0xFF;

constexpr ByteArray<256> DIGIT_VALUES = [] {
  ByteArray<256> values{};
  values.fill(NOT_A_DIGIT);
  for (std::size_t value = 0; value < DIGITS.size(); ++value)
    values[DIGITS[value]] = values[UPPER_DIGITS[value]] = static_cast<std::uint8_t>(value);
  return values;
}();

}  // namespace

std::string to_hex(ByteView bytes) {
  std::string text(bytes.size() * 2, '\0');
  char* next = text.data();
  for (const std::uint8_t byte : bytes) {
    *next++ = DIGITS[byte >> 4];
    *next++ = DIGITS[byte & 0x0F];
  }
  return text;
}

bool from_hex_into(std::string_view text, std::span<std::uint8_t> target) {
  if (text.size() != target.size() * 2) return false;
  // Whole blocks come through here, so the loop has no branch: a bad digit is noticed at the end.
  const std::uint8_t* next = bytes_of(text).data();
  unsigned seen = 0;
  for (std::uint8_t& byte : target) {
    const unsigned high = DIGIT_VALUES[*next++];
    const unsigned low = DIGIT_VALUES[*next++];
    seen |= high | low;
    byte = static_cast<std::uint8_t>(high << 4 | low);
  }
  return seen != NOT_A_DIGIT;
}

std::optional<Bytes> from_hex(std::string_view text) {
  Bytes bytes(text.size() / 2);
  if (!from_hex_into(text, bytes)) return std::nullopt;
  return bytes;
}

std::string to_reversed_hex(Bytes32 hash) {
  std::ranges::reverse(hash);
  return to_hex(hash);
}

std::optional<Bytes32> from_reversed_hex(std::string_view text) {
  auto hash = from_hex<32>(text);
  if (hash) std::ranges::reverse(*hash);
  return hash;
}

SecretString secret_to_hex(ByteView bytes) {
  SecretString text;
  text.resize(bytes.size() * 2 + 1);  // libsodium ends the text with a zero.
  sodium_bin2hex(text.data(), text.size(), bytes.data(), bytes.size());
  text.resize(text.size() - 1);
  return text;
}

std::optional<SecretBytes> secret_from_hex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  SecretBytes bytes(text.size() / 2);
  if (!text.empty() &&
      sodium_hex2bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, nullptr, nullptr) != 0)
    return std::nullopt;
  return bytes;
}

}  // namespace platform
