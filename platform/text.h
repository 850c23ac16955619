// Unicode text in UTF-8. A character is a Unicode scalar value. No function here copies its input into memory
// that is not wiped unless it returns a std::string, so the others may be given the view of a secret.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/secret.h"

namespace platform {

/// How many bytes at the start of `text` are valid UTF-8.
std::size_t valid_utf8_length(std::string_view text);

inline bool is_utf8(std::string_view text) { return valid_utf8_length(text) == text.size(); }

/// `text` with U+FFFD in place of each sequence that is not UTF-8.
std::string utf8_lossy(std::string_view text);

struct Character {
  char32_t value;          ///< U+FFFD for a sequence that is not UTF-8.
  std::string_view bytes;  ///< Where it stands in the text.
  bool valid = true;

  /// `bytes`, or those of U+FFFD when they are not UTF-8.
  std::string_view utf8() const { return valid ? bytes : "\uFFFD"; }
};

/// Removes the first character from a text that is not empty.
Character take_character(std::string_view& text);

std::size_t count_characters(std::string_view text);

/// At most `count` characters from the start, or from the end.
std::string_view first_characters(std::string_view text, std::size_t count);
std::string_view last_characters(std::string_view text, std::size_t count);

/// The Unicode property White_Space.
bool is_white_space(char32_t character);

/// `text` without the white space at its ends.
std::string_view trim(std::string_view text);

/// The words between runs of white space; none of them is empty.
std::vector<std::string_view> split_white_space(std::string_view text);

/// Changes A to Z and nothing else.
constexpr char ascii_lower_case(char letter) {
  return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
}
std::string ascii_lower_case(std::string_view text);

/// `text` with its first character replaced by the full upper-case mapping, which may be several characters.
std::string upper_case_first(std::string_view text);

/// The full lower-case mapping, of no language in particular.
SecretString lower_case(std::string_view text);

/// The compatibility decomposition, NFKD.
SecretString nfkd(std::string_view text);

}  // namespace platform
