#include "wallet/rpc/plain_replies.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/codec/hex.h"

namespace brimlet::rpc {
namespace {

/// Reads a text from its start; each reading takes what it read, or answers nothing and leaves the text in
/// some unspecified place.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : rest_(text) {}

  bool at_end() {
    skip_space();
    return rest_.empty();
  }

  /// Takes `mark` after any white space.
  bool take(char mark) {
    skip_space();
    if (rest_.empty() || rest_.front() != mark) return false;
    rest_.remove_prefix(1);
    return true;
  }

  bool take_word(std::string_view word) {
    skip_space();
    if (!rest_.starts_with(word)) return false;
    rest_.remove_prefix(word.size());
    return true;
  }

  /// What stands between the quotes of a text, unchecked: a quote after a backslash ends it early.
  std::optional<std::string_view> raw_text() {
    if (!take('"')) return std::nullopt;
    const std::size_t end = rest_.find('"');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view inside = rest_.substr(0, end);
    rest_.remove_prefix(end + 1);
    return inside;
  }

  /// A text of printable ASCII characters without an escape, which means just what it spells.
  std::optional<std::string_view> plain_text() {
    const auto text = raw_text();
    const auto is_plain = [](char c) { return c >= ' ' && c <= '~' && c != '\\'; };
    if (!text || !std::ranges::all_of(*text, is_plain)) return std::nullopt;
    return text;
  }

  /// An integer from 0 up that JSON allows: no sign, no leading zero, no fraction, no exponent.
  std::optional<std::uint64_t> count() {
    skip_space();
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), value);
    const auto length = static_cast<std::size_t>(end - rest_.data());
    if (error != std::errc() || (length > 1 && rest_.front() == '0')) return std::nullopt;
    rest_.remove_prefix(length);
    if (!rest_.empty() && (rest_.front() == '.' || rest_.front() == 'e' || rest_.front() == 'E'))
      return std::nullopt;
    return value;
  }

 private:
  void skip_space() {
    while (!rest_.empty() && platform::json::is_blank(rest_.front())) rest_.remove_prefix(1);
  }

  std::string_view rest_;
};

std::optional<Json> member_value(Cursor& cursor, std::string_view name) {
  if (name == "jsonrpc") {
    if (const auto version = cursor.plain_text()) return Json(*version);
  } else if (name == "id") {
    if (const auto id = cursor.count()) return Json(*id);
  } else if (name == "error") {
    if (cursor.take_word("null")) return Json();
  } else if (name == "result") {
    // Only hex digits, so that no escape can hide among them.
    if (const auto hex = cursor.raw_text())
      if (auto bytes = platform::from_hex(*hex)) return Json::binary(std::move(*bytes));
  }
  return std::nullopt;
}

std::optional<Json> reply(Cursor& cursor) {
  if (!cursor.take('{')) return std::nullopt;
  Json reply = Json::object();
  do {
    const auto name = cursor.plain_text();
    if (!name || !cursor.take(':') || reply.contains(*name)) return std::nullopt;
    auto value = member_value(cursor, *name);
    if (!value) return std::nullopt;
    reply.emplace(*name, std::move(*value));
  } while (cursor.take(','));
  if (!cursor.take('}')) return std::nullopt;
  return reply;
}

}  // namespace

std::optional<Json> read_plain_replies(std::string_view body, std::size_t most) {
  Cursor cursor(body);
  if (!cursor.take('[')) return std::nullopt;
  Json replies = Json::array();
  if (!cursor.take(']')) {
    do {
      auto next = replies.size() < most ? reply(cursor) : std::nullopt;
      if (!next) return std::nullopt;
      replies.push_back(std::move(*next));
    } while (cursor.take(','));
    if (!cursor.take(']')) return std::nullopt;
  }
  if (!cursor.at_end()) return std::nullopt;
  return replies;
}

}  // namespace brimlet::rpc
