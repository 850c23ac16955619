// A strict JSON reader that builds no document: the caller asks for each value as what it expects there.
// It keeps no unwiped copy of a text, and its faults quote no text but the name of an unknown variant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "platform/secret.h"

namespace platform::json {

struct Fault {
  std::string description;
  std::size_t line = 0;    ///< Counted from 1.
  std::size_t column = 0;  ///< How many bytes of that line had been read.

  /// The description with its position.
  std::string fmt() const;
};

template <class T>
using Read = Result<T, Fault>;

/// Stored files and the arguments of calls refuse two things in different words.
enum class Dialect : std::uint8_t {
  File,  ///< A variant may be wrapped in an object; a record's surplus elements are "trailing characters".
  Call,  ///< A variant is a string like any other; a record with surplus elements has an "invalid length".
  /// As `File`, but a record is an object only, in which no name occurs twice, not even one it skips.
  Document,
};

/// A reader that has failed is of no further use.
class Reader {
 public:
  static constexpr std::size_t MAX_DEPTH = 128;

  explicit Reader(std::string_view text, Dialect dialect = Dialect::File) : text_(text), dialect_(dialect) {}

  Dialect dialect() const { return dialect_; }

  /// Whether the next token starts with `character`.
  bool at(char character);
  /// Takes the next value if it is null.
  Read<bool> take_null();

  Read<bool> boolean();
  /// The view lasts until the next call.
  Read<std::string_view> string();
  Read<std::uint64_t> unsigned_integer(int bits);
  Read<std::int64_t> signed_integer();
  Read<Uint128> wide_integer();
  /// The index in `names` of a variant given as "Name" or, in a file, as {"Name": null}.
  Read<std::size_t> variant(std::span<const std::string_view> names);
  /// Passes over any well-formed value and returns its text.
  Read<std::string_view> skip();

  /// `expected` completes the fault "invalid type: ..., expected ".
  Read<void> begin_array(std::string_view expected);
  /// Whether an element follows; if not, the array has been left.
  Read<bool> next_element();
  /// Leaves an array that must have no further element.
  Read<void> end_array();

  Read<void> begin_object(std::string_view expected);
  /// The next member's name, which lasts until the next call; without one, the object has been left.
  Read<std::optional<std::string_view>> next_name();
  /// Steps from a member's name to its value.
  Read<void> colon();
  /// The number that a member's name spells.
  Read<std::uint64_t> numeric_name(std::string_view name, int bits) const;

  /// Only white space may be left.
  Read<void> finish();

  /// A failure at the place that reading has reached.
  tl::unexpected<Fault> refuse(std::string description) const;

 private:
  struct Number;

  std::optional<char> peek();
  bool take(char character);
  tl::unexpected<Fault> refuse_next(std::string description);
  tl::unexpected<Fault> refuse_type(std::string_view expected);
  tl::unexpected<Fault> refuse_range(std::string_view type) const;

  Read<void> enter(char bracket, std::string_view expected);
  Read<bool> next_item(char closer, std::string_view container);
  Read<void> pass_value(char first);
  Read<void> literal(std::string_view word);
  Read<Number> number();
  Read<Number> integer(std::string_view type);
  std::string_view digits();
  Read<std::string_view> plain_run();
  Read<char32_t> escaped_character();
  Read<char32_t> code_unit();

  std::string_view text_;
  Dialect dialect_;
  std::size_t offset_ = 0;
  std::size_t depth_ = 0;
  bool just_entered_ = false;  ///< No comma stands before a container's first item.
  SecretString unescaped_;
};

}  // namespace platform::json
