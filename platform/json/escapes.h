// What the reader and the writer both know of escapes in strings.
#pragma once

#include <array>

namespace platform::json {

struct ShortEscape {
  char character;
  char letter;  ///< What stands for it after a backslash.
};

inline constexpr std::array<ShortEscape, 7> SHORT_ESCAPES{
    {{'"', '"'}, {'\\', '\\'}, {'\b', 'b'}, {'\t', 't'}, {'\n', 'n'}, {'\f', 'f'}, {'\r', 'r'}}};

constexpr bool is_control(char character) { return static_cast<unsigned char>(character) < ' '; }

constexpr bool needs_escape(char character) {
  return character == '"' || character == '\\' || is_control(character);
}

}  // namespace platform::json
