// What the quick reading of a batch of replies must agree with.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/codec/hex.h"
#include "wallet/rpc/reply.h"

namespace test {

/// Replies as the full reading gives them, with each result that is hex decoded as the quick reading decodes
/// it.
inline brimlet::rpc::Json with_hex_results_decoded(brimlet::rpc::Json replies) {
  using namespace brimlet::rpc;
  for (Json& reply : replies)
    if (const auto bytes = platform::from_hex(as_text(member(reply, "result")).value_or("-")))
      reply["result"] = Json::binary(*bytes);
  return replies;
}

}  // namespace test
