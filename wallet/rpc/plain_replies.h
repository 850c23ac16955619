// A quick reading of the one kind of answer that is large: a batch of replies whose results are hex.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "wallet/rpc/reply.h"

namespace brimlet::rpc {

/// Whether results that are hex may come as bytes, by way of `read_plain_replies`.
enum class HexResults { AsTexts, AsBytes };

/// The batch of replies that `body` holds, with each result decoded from hex into bytes (a binary value),
/// when it is of the plainest form: an array of at most `most` objects with no other members than a text
/// `jsonrpc`, an integer `id` from 0 up, a null `error` and a `result` of an even number of hex digits, none
/// of them twice and nothing escaped. Nothing for any other body, which is then read as JSON in full, within
/// the bounds of that reading, and gives the same replies with the results as texts.
std::optional<Json> read_plain_replies(std::string_view body, std::size_t most);

}  // namespace brimlet::rpc
