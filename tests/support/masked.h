// A secret that a test types into the program and then looks for in memory. The test's own program holds it
// only mixed with a keystream, since the test searches its own process too and must not find itself there.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/codec/hex.h"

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
  std::string hex() const { return platform::to_hex({bytes_.data(), size_}); }

  /// What masks the first `size` bytes of a text, in hex, for a page to mask what it shows as `from_hex`
  /// reads it, or to unmask what it is given.
  static std::string keystream_hex(std::size_t size) {
    std::array<std::uint8_t, CAPACITY> stream{};
    for (std::size_t index = 0; index < std::min(size, CAPACITY); ++index) stream[index] = key(index);
    return platform::to_hex({stream.data(), std::min(size, CAPACITY)});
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
  const std::optional<platform::Bytes> bytes = platform::from_hex(text);
  if (!bytes || bytes->size() > CAPACITY) return std::nullopt;
  Masked result;
  result.size_ = bytes->size();
  std::copy(bytes->begin(), bytes->end(), result.bytes_.begin());
  return result;
}

}  // namespace test
