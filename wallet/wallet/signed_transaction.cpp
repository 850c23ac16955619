/*
 * Broadcasts a signed transaction and accepts it only if the node answers with the id computed at
 * signing; a different id becomes an internal error that shows both.
 */
#include "wallet/wallet/signed_transaction.h"

#include <fmt/core.h>

#include "wallet/rpc/client.h"
#include "wallet/text.h"

namespace brimlet::wallet {

Result<std::string> SignedTransaction::send(const rpc::RpcConfig& node, platform::Clock& clock) const {
  const rpc::Rpc client = TRY(rpc::Rpc::create(node, clock));
  const std::string returned = TRY(client.send_raw_transaction(raw_hex, txid));
  if (returned == txid) return txid;
  return fail(
      error::Internal{fmt::format("node returned txid {}, expected {}", display_text(returned), txid)});
}

}  // namespace brimlet::wallet
