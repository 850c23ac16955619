/*
 * Takes replies apart without relying on their shape. The `as_` readers answer nothing for a value
 * of the wrong kind and `member` answers null for a missing one, so lookups can be chained and a
 * fallback chosen at the end. `decode_rpc_reply` builds on them to split a reply into result or
 * error, cleaning texts on either path.
 */
#include "wallet/rpc/reply.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/text.h"
#include "wallet/text.h"

namespace brimlet::rpc {
namespace {

constexpr std::size_t EXCERPT_CHARACTERS = 200;
/// Ample for an excerpt after any amount of white space that a real page begins with.
constexpr std::size_t EXCERPT_SOURCE_BYTES = 64UL * 1024;

/// Spares the megabytes of hex in a batch of blocks from being decoded character by character.
bool is_printable_ascii(std::string_view text) {
  // Runs of a fixed length without an early exit, which the compiler turns into vector instructions.
  constexpr std::size_t RUN = 64;
  // One comparison covers both ends of the range, as bytes below the space wrap round: a newline
  // gives 10 - 32, which is 234 as a byte and more than 94.
  const auto is_other = [](char byte) { return static_cast<std::uint8_t>(byte - ' ') > '~' - ' '; };
  for (; text.size() >= RUN; text.remove_prefix(RUN)) {
    std::uint8_t others = 0;
    for (std::size_t i = 0; i < RUN; ++i) others |= static_cast<std::uint8_t>(is_other(text.data()[i]));
    if (others != 0) return false;
  }
  return std::ranges::none_of(text, is_other);
}

}  // namespace

Result<Json> decode_rpc_reply(Json reply) {
  // A missing `error` counts as null, thus as success. An `error` that is not an object still
  // fails, with code 0 and "unknown".
  if (const Json& failure = member(reply, "error"); !failure.is_null()) {
    return fail(error::Rpc{as_i64(member(failure, "code")).value_or(0),
                           display_text(as_text(member(failure, "message")).value_or("unknown"))});
  }
  // Indexing by name throws on an array or a text, hence the check; on an object a missing
  // `result` becomes null.
  Json result = reply.is_object() ? std::move(reply["result"]) : Json();
  sanitize_strings(result);
  return result;
}

void sanitize_strings(Json& value) {
  if (value.is_structured()) {
    for (Json& item : value) sanitize_strings(item);
  } else if (const auto text = as_text(value); text && !is_printable_ascii(*text)) {
    value = display_text(*text);
  }
}

std::string body_excerpt(std::string_view body) {
  const std::string shown = display_text(body.substr(0, EXCERPT_SOURCE_BYTES));
  const std::string_view trimmed = platform::trim(shown);
  const std::string excerpt(platform::first_characters(trimmed, EXCERPT_CHARACTERS));
  const bool is_whole = body.size() <= EXCERPT_SOURCE_BYTES && excerpt.size() == trimmed.size();
  return excerpt + (is_whole ? "" : "…");
}

const Json& member(const Json& value, std::string_view name) {
  // Static, so that the returned reference stays valid after the call.
  static const Json MISSING;
  const auto found = value.find(name);
  return found == value.end() ? MISSING : *found;
}

std::optional<std::string_view> as_text(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  return value.get_ref<const std::string&>();
}

std::optional<std::uint32_t> as_u32(const Json& value) {
  if (!value.is_number_unsigned()) return std::nullopt;
  return static_cast<std::uint32_t>(value.get<std::uint64_t>());
}

std::optional<std::int64_t> as_i64(const Json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  // Unsigned values above the signed range would turn negative in the conversion below.
  if (value.is_number_unsigned() && !std::in_range<std::int64_t>(value.get<std::uint64_t>())) return {};
  return value.get<std::int64_t>();
}

}  // namespace brimlet::rpc
