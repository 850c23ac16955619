// A secret that a test types into the program and then looks for in memory. The test's own program holds it
// only mixed with a keystream, since the test searches its own process too and must not find itself there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace test {

class Masked {
 public:
  /// Enough for a passphrase or for 24 words of eight letters and the spaces between them.
  static constexpr std::size_t CAPACITY = 512;

  /// Compiled to its masked bytes alone: the plain text never reaches the binary.
  template <std::size_t N>
  friend consteval Masked masked(const char (&text)[N]);

  /// Of masked bytes in hex, as `hex()` writes them; nothing when that is not what `text` is.
  static std::optional<Masked> from_hex(std::string_view text);

  /// In bytes of UTF-8: a character beyond ASCII takes more than one.
  std::size_t size() const { return size_; }

  /// One byte of the plain text, unmasked on its own so that the whole text never stands in memory. The read
  /// is volatile so that the compiler cannot work out the plain text from the constant and store it.
  char at(std::size_t index) const {
    if (index >= size_) throw std::out_of_range("beyond the masked text");
    const volatile std::uint8_t* bytes = bytes_.data();
    return static_cast<char>(bytes[index] ^ key(index));
  }

  /// The masked bytes, for the search to unmask.
  std::string hex() const {
    constexpr std::string_view DIGITS = "0123456789abcdef";
    std::string text;
    for (std::size_t index = 0; index < size_; ++index)
      text.append({DIGITS[bytes_[index] >> 4], DIGITS[bytes_[index] & 0xF]});
    return text;
  }

 private:
  /// Every byte of the keystream has its high bit set, so that the masked form of ASCII text holds no ASCII
  /// and can never be mistaken for a copy of any text.
  static constexpr std::uint8_t key(std::size_t index) {
    auto mixed = static_cast<std::uint32_t>(index + 1) * 0x9E3779B9U;
    mixed ^= mixed >> 15;
    mixed *= 0x2C1B3C6DU;
    mixed ^= mixed >> 12;
    return static_cast<std::uint8_t>(0x80 | (mixed & 0x7F));
  }

  std::array<std::uint8_t, CAPACITY> bytes_{};
  std::size_t size_ = 0;
};

template <std::size_t N>
consteval Masked masked(const char (&text)[N]) {
  static_assert(N - 1 <= Masked::CAPACITY, "too long to mask");
  Masked result;
  result.size_ = N - 1;
  for (std::size_t index = 0; index < result.size_; ++index)
    result.bytes_[index] =
        static_cast<std::uint8_t>(static_cast<std::uint8_t>(text[index]) ^ Masked::key(index));
  return result;
}

inline std::optional<Masked> Masked::from_hex(std::string_view text) {
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (text.size() % 2 != 0 || text.size() / 2 > CAPACITY) return std::nullopt;
  Masked result;
  result.size_ = text.size() / 2;
  for (std::size_t index = 0; index < result.size_; ++index) {
    const int high = digit(text[2 * index]);
    const int low = digit(text[2 * index + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    result.bytes_[index] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return result;
}

}  // namespace test
