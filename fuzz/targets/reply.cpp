// The body of a node's answer, as far as it is read without asking the node more.
#include "wallet/rpc/reply.h"

#include <nlohmann/json.hpp>

#include "fuzz/target.h"
#include "platform/text.h"
#include "tests/support/hex_results.h"
#include "wallet/rpc/client.h"
#include "wallet/rpc/plain_replies.h"
#include "wallet/sync/node_check.h"

namespace fuzz {
namespace {

using namespace brimlet;

void run(std::string_view input) {
  invariant(platform::is_utf8(rpc::body_excerpt(input)), "an excerpt can be shown");
  const auto document = platform::json::parse_document(std::string(input));
  // The quick reader may decline a text, and then nothing is compared. When it does answer, the
  // full parser must have accepted the same text and must give equal values once its hex results
  // are decoded.
  if (const auto plain = rpc::read_plain_replies(input, rpc::MAX_BATCH_CALLS))
    invariant(document && test::with_hex_results_decoded(*document) == *plain,
              "the quick reading agrees with the full one");
  if (!document) return;

  const auto result = rpc::decode_rpc_reply(*document);
  // Either outcome may carry text from the node, so the dumped result and the formatted error are
  // both held to UTF-8.
  invariant(platform::is_utf8(result ? result->dump() : result.error().fmt()), "an answer can be shown");
  if (!result) return;
  // Both answers are dropped, since a decoded result may have any shape and these calls only have
  // to return.
  std::ignore = rpc::tip_height(*result);
  sync::upgrade_activation_height(*result, "02544c42");
}

Seeds seeds() {
  // The third seed repeats a key within one object, where two JSON readers can easily differ. The
  // fourth is not JSON, so it ends where `document` is found empty.
  return {R"({"id":1,"result":{"blocks":7,"upgrades":{"02544C42":{"activationheight":4}},"progress":1e-3}})",
          R"({"id":1,"result":null,"error":{"code":-28,"message":"Loading\u0007 \ud83d\ude00…"}})",
          R"([{"id":1,"id":2,"result":["00ff",true,-1]}])", "<html>502 Bad Gateway</html>",
          R"([{"jsonrpc":"2.0","id":1,"error":null,"result":"00ff"},{"id":2,"result":""}])"};
}

const Target TARGET(Target::Form::JsonLines, seeds, run);

}  // namespace
}  // namespace fuzz
