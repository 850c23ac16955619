/*
 * Decodes UTF-8 by hand and leaves case mapping and normalisation to libunistring. Counting,
 * cutting, trimming and splitting walk a view with `take_character`, which takes at least one
 * byte, so their loops end on malformed input too. The views they return point into the caller's
 * text. The mappings share `map_text`, whose buffer is wiped when freed.
 */
#include "platform/text.h"

#include <unicase.h>
#include <unictype.h>
#include <uninorm.h>

#include <algorithm>

#include "platform/panic.h"

namespace platform {
namespace {

constexpr char32_t REPLACEMENT = U'\uFFFD';

/// No mapping makes UTF-8 longer than this many times: NFKD turns the 3 bytes of U+FDFA into 33.
constexpr std::size_t MAX_EXPANSION = 11;

/// What a lead byte promises. The range of the second byte is what rules out overlong forms, surrogates and
/// values beyond U+10FFFF.
struct Sequence {
  std::size_t length = 0;  ///< 0 for a byte that starts no sequence.
  std::uint8_t lowest_next = 0x80;
  std::uint8_t highest_next = 0xBF;
};

// 0xC0 and 0xC1 could start only overlong forms. 0xE0 and 0xED must be tested before the general
// three-byte case, or their narrower second byte would be lost: ED A0 80, the surrogate U+D800,
// fails because 0xA0 exceeds 0x9F.
Sequence sequence_of(std::uint8_t lead) {
  if (lead < 0xC2 || lead > 0xF4) return {};
  if (lead < 0xE0) return {.length = 2};
  if (lead == 0xE0) return {.length = 3, .lowest_next = 0xA0};
  if (lead == 0xED) return {.length = 3, .highest_next = 0x9F};
  if (lead < 0xF0) return {.length = 3};
  if (lead == 0xF0) return {.length = 4, .lowest_next = 0x90};
  if (lead == 0xF4) return {.length = 4, .highest_next = 0x8F};
  return {.length = 4};
}

Character first_character(std::string_view text) {
  const ByteView bytes = bytes_of(text);
  if (bytes[0] < 0x80) return {bytes[0], text.substr(0, 1)};

  Sequence sequence = sequence_of(bytes[0]);
  if (sequence.length == 0) return {REPLACEMENT, text.substr(0, 1), false};
  // The mask keeps the lead byte's payload, 0x0F for three bytes: E2 82 AC gives 0x2, then 0x82,
  // then 0x20AC.
  char32_t value = bytes[0] & (0x7FU >> sequence.length);
  for (std::size_t at = 1; at < sequence.length; ++at) {
    // The end is tested before the byte is read. A byte that does not fit stays in the text: E2 82
    // 41 yields one U+FFFD for two bytes, then "A".
    if (at == bytes.size() || bytes[at] < sequence.lowest_next || bytes[at] > sequence.highest_next)
      return {REPLACEMENT, text.substr(0, at), false};
    value = value << 6 | (bytes[at] & 0x3FU);
    // The narrowed range holds for the second byte alone; later ones take the defaults.
    sequence = {.length = sequence.length};
  }
  return {value, text.substr(0, sequence.length)};
}

/// Runs a libunistring mapping into a buffer that is always large enough, so that the library never puts the
/// text into memory of its own, which nobody would wipe.
template <class Mapping>
SecretString map_text(std::string_view text, Mapping mapping) {
  SecretString mapped;
  // An empty vector may have a null `data()`, which libunistring takes as a request to allocate
  // the result itself.
  if (text.empty()) return mapped;
  mapped.resize(text.size() * MAX_EXPANSION);
  auto* buffer = reinterpret_cast<std::uint8_t*>(mapped.data());
  std::size_t size = mapped.size();
  // `size` goes in as the capacity and comes out as the length written. Another pointer than
  // `buffer` means an error or library memory.
  invariant(mapping(bytes_of(text), buffer, &size) == buffer, "a Unicode mapping outgrew its buffer");
  mapped.resize(size);
  return mapped;
}

}  // namespace

Character take_character(std::string_view& text) {
  const Character character = first_character(text);
  text.remove_prefix(character.bytes.size());
  return character;
}

std::size_t valid_utf8_length(std::string_view text) {
  // Most of what is checked is megabytes of hex, which need no decoding.
  const auto is_ascii = [](char byte) { return static_cast<std::uint8_t>(byte) < 0x80; };
  std::size_t length = std::ranges::find_if_not(text, is_ascii) - text.begin();
  text.remove_prefix(length);
  while (!text.empty()) {
    const Character character = take_character(text);
    if (!character.valid) break;
    length += character.bytes.size();
  }
  return length;
}

std::string utf8_lossy(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  while (!text.empty()) result += take_character(text).utf8();
  return result;
}

std::size_t count_characters(std::string_view text) {
  std::size_t count = 0;
  for (; !text.empty(); ++count) take_character(text);
  return count;
}

std::string_view first_characters(std::string_view text, std::size_t count) {
  std::string_view rest = text;
  for (; count > 0 && !rest.empty(); --count) take_character(rest);
  return text.substr(0, text.size() - rest.size());
}

std::string_view last_characters(std::string_view text, std::size_t count) {
  const std::size_t total = count_characters(text);
  // The minimum keeps the subtraction from wrapping. For "abcde" and 2 it skips 3 characters and
  // leaves "de"; a count of 9 skips none.
  return text.substr(first_characters(text, total - std::min(count, total)).size());
}

bool is_white_space(char32_t character) { return uc_is_property_white_space(character); }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_white_space(first_character(text).value)) take_character(text);
  // Decoding runs forwards, so the whole text is walked and the end of the last character that is
  // not white space kept: "a b  " records 1, then 3.
  std::size_t length = 0;
  for (std::string_view rest = text; !rest.empty();)
    if (!is_white_space(take_character(rest).value)) length = text.size() - rest.size();
  return text.substr(0, length);
}

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> words;
  while (!text.empty()) {
    const std::string_view start = text;
    // Stays 0 when the text starts with white space. The inner loop also takes the separator that
    // stops it, so each further separator makes an empty round.
    std::size_t length = 0;
    while (!text.empty() && !is_white_space(take_character(text).value)) length = start.size() - text.size();
    if (length > 0) words.push_back(start.substr(0, length));
  }
  return words;
}

std::string ascii_lower_case(std::string_view text) {
  std::string lower(text);
  for (char& letter : lower) letter = ascii_lower_case(letter);
  return lower;
}

std::string upper_case_first(std::string_view text) {
  const std::string_view first = first_characters(text, 1);
  const SecretString upper = map_text(first, [](ByteView in, std::uint8_t* out, std::size_t* size) {
    return u8_toupper(in.data(), in.size(), nullptr, nullptr, out, size);
  });
  return std::string(upper.view()).append(text.substr(first.size()));
}

SecretString lower_case(std::string_view text) {
  return map_text(text, [](ByteView in, std::uint8_t* out, std::size_t* size) {
    return u8_tolower(in.data(), in.size(), nullptr, nullptr, out, size);
  });
}

SecretString nfkd(std::string_view text) {
  return map_text(text, [](ByteView in, std::uint8_t* out, std::size_t* size) {
    return u8_normalize(UNINORM_NFKD, in.data(), in.size(), out, size);
  });
}

}  // namespace platform
