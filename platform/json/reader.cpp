#include "platform/json/reader.h"

#include <fmt/core.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

#include "platform/json/document.h"
#include "platform/json/escapes.h"
#include "platform/text.h"

namespace platform::json {
namespace {

constexpr const char* EOF_IN_VALUE = "EOF while parsing a value";
constexpr const char* EOF_IN_STRING = "EOF while parsing a string";
constexpr const char* EXPECTED_VALUE = "expected value";
constexpr const char* INVALID_ESCAPE = "invalid escape";
constexpr const char* INVALID_NUMBER = "invalid number";
constexpr const char* LONE_SURROGATE = "lone surrogate in hex escape";
constexpr const char* OUT_OF_RANGE = "number out of range";
constexpr const char* TRAILING_CHARACTERS = "trailing characters";

bool is_digit(char character) { return character >= '0' && character <= '9'; }
bool starts_number(char character) { return is_digit(character) || character == '-'; }

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void append_utf8(SecretString& text, char32_t code_point) {
  constexpr std::array<char32_t, 4> LEAD_BITS{0x00, 0xC0, 0xE0, 0xF0};
  int following = (code_point >= 0x80) + (code_point >= 0x800) + (code_point >= 0x10000);
  text.push_back(static_cast<char>(LEAD_BITS[following] | code_point >> (6 * following)));
  while (following-- > 0) text.push_back(static_cast<char>(0x80 | (code_point >> (6 * following) & 0x3F)));
}

/// Nothing when it does not fit.
std::optional<Uint128> value_of(std::string_view digits) {
  Uint128 value = 0;
  for (const char digit : digits) {
    if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, digit - '0', &value))
      return std::nullopt;
  }
  return value;
}

/// What a well-formed value is, by its first character.
std::string_view type_name(char first) {
  switch (first) {
    case '"': return "string";
    case '[': return "sequence";
    case '{': return "map";
    case 'n': return "null";
    case 't':
    case 'f': return "boolean";
    default: return "number";
  }
}

std::string offer(std::span<const std::string_view> names) {
  if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
  std::string list;
  for (const auto name : names) list += fmt::format("{}`{}`", list.empty() ? "one of " : ", ", name);
  return list;
}

}  // namespace

std::string Fault::fmt() const { return fmt::format("{} at line {} column {}", description, line, column); }

// Tokens and faults

/// The next character that is not blank, which stays unread.
std::optional<char> Reader::peek() {
  while (offset_ < text_.size() && is_blank(text_[offset_])) ++offset_;
  if (offset_ == text_.size()) return std::nullopt;
  return text_[offset_];
}

bool Reader::at(char character) { return peek() == character; }

/// Takes `character` if it is the very next one.
bool Reader::take(char character) {
  if (offset_ == text_.size() || text_[offset_] != character) return false;
  ++offset_;
  return true;
}

Read<void> Reader::literal(std::string_view word) {
  for (const char letter : word) {
    if (!take(letter)) return refuse_next(offset_ == text_.size() ? EOF_IN_VALUE : "invalid literal");
  }
  return {};
}

Read<void> Reader::finish() {
  if (peek()) return refuse_next(TRAILING_CHARACTERS);
  return {};
}

tl::unexpected<Fault> Reader::refuse(std::string description) const {
  const std::string_view read = text_.substr(0, offset_);
  const std::size_t line_breaks = std::count(read.begin(), read.end(), '\n');
  const std::size_t line_start = line_breaks == 0 ? 0 : read.rfind('\n') + 1;
  return fail(Fault{std::move(description), line_breaks + 1, offset_ - line_start});
}

/// Blames the character that has not been read yet.
tl::unexpected<Fault> Reader::refuse_next(std::string description) {
  offset_ = std::min(offset_ + 1, text_.size());
  return refuse(std::move(description));
}

/// Names the type of the next value but never its content, which could be a secret in the wrong place.
tl::unexpected<Fault> Reader::refuse_type(std::string_view expected) {
  const Read<std::string_view> found = skip();
  if (!found) return fail(found.error());
  return refuse(fmt::format("invalid type: {}, expected {}", type_name(found->front()), expected));
}

// Simple values

Read<bool> Reader::take_null() {
  if (!at('n')) return false;
  TRY(literal("null"));
  return true;
}

Read<bool> Reader::boolean() {
  const bool value = at('t');
  if (!value && !at('f')) return refuse_type("a boolean");
  TRY(literal(value ? "true" : "false"));
  return value;
}

Read<std::size_t> Reader::variant(std::span<const std::string_view> names) {
  if (dialect_ == Dialect::Call && !at('"')) return refuse_type("a string");
  const bool wrapped = at('{');
  if (wrapped) TRY(begin_object("a variant"));
  if (!at('"')) return refuse_next(peek() ? EXPECTED_VALUE : EOF_IN_VALUE);
  const std::string_view name = TRY(string());
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end())
    return refuse(fmt::format("unknown variant `{}`, expected {}", name, offer(names)));
  if (wrapped) {
    just_entered_ = false;
    TRY(colon());
    if (!TRY(take_null())) return refuse_type("null");
    if (TRY(next_name())) return refuse(EXPECTED_VALUE);
  }
  return found - names.begin();
}

// Numbers

struct Reader::Number {
  bool negative = false;
  bool whole = true;                 ///< It has no fraction and no exponent.
  std::optional<Uint128> magnitude;  ///< Of the whole part, if it fits.
};

std::string_view Reader::digits() {
  const std::size_t start = offset_;
  while (offset_ < text_.size() && is_digit(text_[offset_])) ++offset_;
  return text_.substr(start, offset_ - start);
}

Read<Reader::Number> Reader::number() {
  Number result{.negative = take('-')};
  const std::string_view whole_part = digits();
  if (whole_part.empty()) return refuse_next(INVALID_NUMBER);
  if (whole_part.size() > 1 && whole_part.front() == '0') return refuse(INVALID_NUMBER);
  result.magnitude = value_of(whole_part);
  if (take('.')) {
    result.whole = false;
    if (digits().empty()) return refuse_next(INVALID_NUMBER);
  }
  if (take('e') || take('E')) {
    result.whole = false;
    if (!take('+')) take('-');
    if (digits().empty()) return refuse_next(INVALID_NUMBER);
  }
  return result;
}

Read<Reader::Number> Reader::integer(std::string_view type) {
  if (!starts_number(peek().value_or(' '))) return refuse_type(type);
  const Number found = TRY(number());
  if (!found.whole) return refuse(fmt::format("invalid type: floating point, expected {}", type));
  return found;
}

Read<std::uint64_t> Reader::unsigned_integer(int bits) {
  const std::string type = "u" + std::to_string(bits);
  const Number found = TRY(integer(type));
  if (found.negative || !found.magnitude || *found.magnitude >> bits != 0) return refuse_range(type);
  return static_cast<std::uint64_t>(*found.magnitude);
}

Read<std::int64_t> Reader::signed_integer() {
  const Number found = TRY(integer("i64"));
  const Uint128 largest = Uint128{std::numeric_limits<std::int64_t>::max()} + (found.negative ? 1 : 0);
  if (!found.magnitude || *found.magnitude > largest) return refuse_range("i64");
  return static_cast<std::int64_t>(found.negative ? -*found.magnitude : *found.magnitude);
}

tl::unexpected<Fault> Reader::refuse_range(std::string_view type) const {
  return refuse(fmt::format("invalid value: integer out of range, expected {}", type));
}

Read<Uint128> Reader::wide_integer() {
  if (at('-')) return refuse_next(OUT_OF_RANGE);
  const Number found = TRY(number());
  if (!found.whole) return refuse(INVALID_NUMBER);
  if (!found.magnitude) return refuse(OUT_OF_RANGE);
  return *found.magnitude;
}

Read<std::uint64_t> Reader::numeric_name(std::string_view name, int bits) const {
  constexpr const char* NOT_A_NUMBER = "invalid value: expected key to be a number in quotes";
  if (name.empty() || !starts_number(name.front())) return refuse(NOT_A_NUMBER);
  Reader inner(name);
  const Read<std::uint64_t> value = inner.unsigned_integer(bits);
  if (!value) return refuse(value.error().description);
  if (inner.offset_ != name.size()) return refuse(NOT_A_NUMBER);
  return value;
}

// Strings

Read<std::string_view> Reader::string() {
  if (!at('"')) return refuse_type("a string");
  ++offset_;
  const std::string_view run = TRY(plain_run());
  if (take('"')) return run;
  unescaped_.resize(0);
  unescaped_.append(run);
  while (take('\\')) {
    append_utf8(unescaped_, TRY(escaped_character()));
    unescaped_.append(TRY(plain_run()));
  }
  ++offset_;
  return unescaped_.view();
}

/// The characters up to the next quotation mark or backslash, which stays unread.
Read<std::string_view> Reader::plain_run() {
  const std::string_view run = plain_start(text_.substr(offset_));
  const std::size_t valid = valid_utf8_length(run);
  offset_ += valid;
  if (valid < run.size()) return refuse_next("invalid UTF-8 in a string");
  if (offset_ == text_.size()) return refuse(EOF_IN_STRING);
  if (is_control(text_[offset_])) return refuse_next("control character in a string");
  return run;
}

/// What follows a backslash.
Read<char32_t> Reader::escaped_character() {
  if (offset_ == text_.size()) return refuse(EOF_IN_STRING);
  if (take('/')) return U'/';
  for (const auto [character, letter] : SHORT_ESCAPES) {
    if (take(letter)) return static_cast<char32_t>(character);
  }
  const char32_t first = TRY(code_unit());
  if (!is_high_surrogate(first) && !is_low_surrogate(first)) return first;
  if (!is_high_surrogate(first) || !take('\\')) return refuse(LONE_SURROGATE);
  const char32_t second = TRY(code_unit());
  if (!is_low_surrogate(second)) return refuse(LONE_SURROGATE);
  return 0x10000 + ((first & 0x3FF) << 10 | (second & 0x3FF));
}

/// "u" and four hex digits.
Read<char32_t> Reader::code_unit() {
  constexpr std::size_t DIGITS = 4;
  if (!take('u')) return refuse_next(INVALID_ESCAPE);
  if (text_.size() - offset_ < DIGITS) return refuse(EOF_IN_STRING);
  const char* start = text_.data() + offset_;
  std::uint16_t unit = 0;
  if (std::from_chars(start, start + DIGITS, unit, 16).ptr != start + DIGITS)
    return refuse_next(INVALID_ESCAPE);
  offset_ += DIGITS;
  return unit;
}

// Arrays and objects

Read<void> Reader::enter(char bracket, std::string_view expected) {
  if (!at(bracket)) return refuse_type(expected);
  ++offset_;
  if (++depth_ > MAX_DEPTH) return refuse("recursion limit exceeded");
  just_entered_ = true;
  return {};
}

Read<bool> Reader::next_item(char closer, std::string_view container) {
  const bool first = std::exchange(just_entered_, false);
  if (!peek()) return refuse(fmt::format("EOF while parsing {}", container));
  if (take(closer)) {
    --depth_;
    return false;
  }
  if (first) return true;
  if (!take(',')) return refuse_next(fmt::format("expected `,` or `{}`", closer));
  if (at(closer)) return refuse_next("trailing comma");
  return true;
}

Read<void> Reader::begin_array(std::string_view expected) { return enter('[', expected); }

Read<bool> Reader::next_element() { return next_item(']', "a list"); }

Read<void> Reader::end_array() {
  if (TRY(next_element())) return refuse_next(TRAILING_CHARACTERS);
  return {};
}

Read<void> Reader::begin_object(std::string_view expected) { return enter('{', expected); }

Read<std::optional<std::string_view>> Reader::next_name() {
  if (!TRY(next_item('}', "an object"))) return std::nullopt;
  if (!at('"')) return refuse_next(peek() ? "key must be a string" : EOF_IN_VALUE);
  return TRY(string());
}

Read<void> Reader::colon() {
  if (!peek()) return refuse("EOF while parsing an object");
  if (!take(':')) return refuse_next("expected `:`");
  return {};
}

Read<std::string_view> Reader::skip() {
  if (!peek()) return refuse(EOF_IN_VALUE);
  const std::size_t start = offset_;
  TRY(pass_value(text_[start]));
  return text_.substr(start, offset_ - start);
}

/// Recurses no deeper than MAX_DEPTH.
Read<void> Reader::pass_value(char first) {
  switch (first) {
    case 'n': return literal("null");
    case 't': return literal("true");
    case 'f': return literal("false");
    case '"': TRY(string()); return {};
    case '[':
      TRY(begin_array("a sequence"));
      while (TRY(next_element())) TRY(skip());
      return {};
    case '{':
      TRY(begin_object("a map"));
      while (TRY(next_name())) {
        TRY(colon());
        TRY(skip());
      }
      return {};
    default:
      if (!starts_number(first)) return refuse_next(EXPECTED_VALUE);
      TRY(number());
      return {};
  }
}

}  // namespace platform::json
