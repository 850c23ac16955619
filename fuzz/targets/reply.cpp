// The body of a node's answer, as far as it is read without asking the node more.
#include "wallet/rpc/reply.h"

#include <nlohmann/json.hpp>

#include "fuzz/target.h"
#include "platform/codec/hex.h"
#include "platform/text.h"
#include "wallet/rpc/client.h"
#include "wallet/rpc/plain_replies.h"
#include "wallet/sync/node_check.h"

namespace fuzz {
namespace {

using namespace brimlet;

/// The full reading's replies with each result that is hex decoded, as the quick reading gives them.
rpc::Json with_bytes(rpc::Json replies) {
  for (rpc::Json& reply : replies)
    if (const auto bytes = platform::from_hex(rpc::as_text(rpc::member(reply, "result")).value_or("-")))
      reply["result"] = rpc::Json::binary(*bytes);
  return replies;
}

void run(std::string_view input) {
  invariant(platform::is_utf8(rpc::body_excerpt(input)), "an excerpt can be shown");
  const auto document = platform::json::parse_document(std::string(input));
  if (const auto plain = rpc::read_plain_replies(input, rpc::MAX_BATCH_CALLS))
    invariant(document && with_bytes(*document) == *plain, "the quick reading agrees with the full one");
  if (!document) return;

  const auto result = rpc::decode_rpc_reply(*document);
  invariant(platform::is_utf8(result ? result->dump() : result.error().fmt()), "an answer can be shown");
  if (!result) return;
  std::ignore = rpc::tip_height(*result);
  sync::upgrade_activation_height(*result, "02544c42");
}

Seeds seeds() {
  return {R"({"id":1,"result":{"blocks":7,"upgrades":{"02544C42":{"activationheight":4}},"progress":1e-3}})",
          R"({"id":1,"result":null,"error":{"code":-28,"message":"Loading\u0007 \ud83d\ude00…"}})",
          R"([{"id":1,"id":2,"result":["00ff",true,-1]}])", "<html>502 Bad Gateway</html>",
          R"([{"jsonrpc":"2.0","id":1,"error":null,"result":"00ff"},{"id":2,"result":""}])"};
}

const Target TARGET(Target::Form::JsonLines, seeds, run);

}  // namespace
}  // namespace fuzz
