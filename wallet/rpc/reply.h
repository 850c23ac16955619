// Reading what a node answers. The node is not trusted: any member may be missing or of any kind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/document.h"
#include "wallet/error.h"

namespace brimlet::rpc {

using Json = platform::json::Document;

/// The result that a JSON-RPC reply holds, with its texts cleaned; or its error, as `Rpc`.
Result<Json> decode_rpc_reply(Json reply);

/// Passes every text in `value` through `display_text`, except the names of members.
void sanitize_strings(Json& value);

/// The start of a response body, fit for a message.
std::string body_excerpt(std::string_view body);

/// The member of that name; null when it is missing or `value` is not an object.
const Json& member(const Json& value, std::string_view name);

/// A member of a member, and so on.
template <class... Names>
const Json& member(const Json& value, std::string_view first, std::string_view second, Names... rest) {
  return member(member(value, first), second, rest...);
}

/// A view into `value` when it is a text.
std::optional<std::string_view> as_text(const Json& value);
/// The low 32 bits of `value` when it is an integer from 0 up.
std::optional<std::uint32_t> as_u32(const Json& value);
/// `value` when it is an integer within that range.
std::optional<std::int64_t> as_i64(const Json& value);

}  // namespace brimlet::rpc
