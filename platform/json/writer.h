// Writes JSON token by token into a buffer that wipes itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/result.h"
#include "platform/secret.h"

namespace platform::json {

enum class Layout : std::uint8_t {
  Compact,  ///< No white space.
  Pretty,   ///< An item a line, indented by two spaces a level, and no line break at the end.
};

class Writer {
 public:
  explicit Writer(Layout layout) : layout_(layout) {}

  /// A value that is JSON already.
  void raw(std::string_view json);
  void null() { raw("null"); }
  void boolean(bool value) { raw(value ? "true" : "false"); }
  void unsigned_integer(Uint128 value);
  void signed_integer(std::int64_t value);
  /// Bytes that are not UTF-8 become U+FFFD, so that what is written can always be read.
  void string(std::string_view text);
  /// A path must stay exact, so here such bytes make `finish` fail.
  void path(std::string_view native);

  void begin_array() { open('['); }
  void end_array() { close(']'); }
  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  /// Starts a member; its value is written next.
  void name(std::string_view text);

  /// Room for the text to come, made at once.
  void reserve(std::size_t bytes) { text_.reserve(bytes); }

  Result<SecretString> finish() &&;

 private:
  /// What was written last.
  enum class After : std::uint8_t { Name, Opening, Value };

  void open(char bracket);
  void close(char bracket);
  void begin_item();
  void break_line();

  Layout layout_;
  After after_ = After::Name;
  std::size_t depth_ = 0;
  SecretString text_;
  std::optional<Error> failure_;
};

}  // namespace platform::json
