// What the reader and the writer both know of escapes in strings.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace platform::json {

struct ShortEscape {
  char character;
  char letter;  ///< What stands for it after a backslash.
};

inline constexpr std::array<ShortEscape, 7> SHORT_ESCAPES{
    {{'"', '"'}, {'\\', '\\'}, {'\b', 'b'}, {'\t', 't'}, {'\n', 'n'}, {'\f', 'f'}, {'\r', 'r'}}};

constexpr bool is_control(char character) { return static_cast<unsigned char>(character) < ' '; }

/// The start of `text`, up to the first character that a string may hold only as an escape.
constexpr std::string_view plain_start(std::string_view text) {
  const auto needs_escape = [](char character) {
    return character == '"' || character == '\\' || is_control(character);
  };
  return {text.begin(), std::find_if(text.begin(), text.end(), needs_escape)};
}

/// How many characters `text` begins with that are ASCII and need no escape. Eight are looked at a time,
/// since most of what the wallet writes is hexadecimal.
inline std::size_t plain_ascii_length(std::string_view text) {
  constexpr std::uint64_t ONES = 0x0101'0101'0101'0101;
  constexpr std::uint64_t HIGH = ONES << 7;
  const auto has_zero_byte = [&](std::uint64_t word) { return ((word - ONES) & ~word & HIGH) != 0; };
  std::size_t plain = 0;
  for (; plain + sizeof(std::uint64_t) <= text.size(); plain += sizeof(std::uint64_t)) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + plain, sizeof word);
    // With no byte of 0x80 or more, one is below a space exactly when subtracting a space from it borrows.
    if ((word & HIGH) != 0 || ((word - ONES * ' ') & HIGH) != 0 || has_zero_byte(word ^ (ONES * '"')) ||
        has_zero_byte(word ^ (ONES * '\\')))
      break;
  }
  const auto needs_care = [](char character) {
    return static_cast<unsigned char>(character) >= 0x80 || character == '"' || character == '\\' ||
           is_control(character);
  };
  return static_cast<std::size_t>(
      std::find_if(text.begin() + static_cast<std::ptrdiff_t>(plain), text.end(), needs_care) - text.begin());
}

}  // namespace platform::json
