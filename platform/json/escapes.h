// What the reader and the writer both know of escapes in strings.
#pragma once

#include <algorithm>
#include <array>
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

}  // namespace platform::json
