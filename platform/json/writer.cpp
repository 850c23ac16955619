#include "platform/json/writer.h"

#include <fmt/core.h>

#include "platform/json/escapes.h"
#include "platform/text.h"

namespace platform::json {
namespace {

constexpr std::string_view INDENT = "  ";

std::string escape_sequence(char special) {
  for (const auto [character, letter] : SHORT_ESCAPES) {
    if (character == special) return {'\\', letter};
  }
  return fmt::format("\\u{:04x}", static_cast<int>(special));
}

void append_as_utf8(SecretString& target, std::string_view text) {
  if (is_utf8(text)) return target.append(text);
  while (!text.empty()) target.append(take_character(text).utf8());
}

}  // namespace

void Writer::raw(std::string_view json) {
  begin_item();
  text_.append(json);
}

void Writer::unsigned_integer(Uint128 value) { raw(fmt::format("{}", value)); }

void Writer::signed_integer(std::int64_t value) { raw(fmt::format("{}", value)); }

void Writer::string(std::string_view text) {
  raw("\"");
  const std::size_t ascii = plain_ascii_length(text);
  text_.append(text.substr(0, ascii));
  text.remove_prefix(ascii);
  while (!text.empty()) {
    const std::string_view plain = plain_start(text);
    if (plain.empty()) {
      text_.append(escape_sequence(text.front()));
      text.remove_prefix(1);
    } else {
      append_as_utf8(text_, plain);
      text.remove_prefix(plain.size());
    }
  }
  text_.push_back('"');
}

void Writer::path(std::string_view native) {
  if (!is_utf8(native)) failure_ = Error{"path contains invalid UTF-8 characters"};
  string(native);
}

void Writer::name(std::string_view text) {
  string(text);
  text_.append(layout_ == Layout::Pretty ? ": " : ":");
  after_ = After::Name;
}

void Writer::open(char bracket) {
  begin_item();
  text_.push_back(bracket);
  ++depth_;
  after_ = After::Opening;
}

void Writer::close(char bracket) {
  --depth_;
  if (after_ != After::Opening) break_line();
  text_.push_back(bracket);
  after_ = After::Value;
}

void Writer::begin_item() {
  if (after_ == After::Value) text_.push_back(',');
  if (after_ != After::Name) break_line();
  after_ = After::Value;
}

void Writer::break_line() {
  if (layout_ == Layout::Compact) return;
  text_.push_back('\n');
  for (std::size_t level = 0; level < depth_; ++level) text_.append(INDENT);
}

Result<SecretString> Writer::finish() && {
  if (failure_) return fail(*failure_);
  return std::move(text_);
}

}  // namespace platform::json
