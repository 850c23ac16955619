/*
 * Tests a node once and turns every outcome into a status. A client is created and the chain check
 * run; then either the snapshot is copied or the failure is sorted by what it reveals about the
 * node.
 */
#include "wallet/wallet/node_status.h"

#include "wallet/sync/node_check.h"

namespace brimlet::wallet {
namespace {

bool is_ready(const sync::NodeSnapshot& node, rpc::NodeMode mode, Network network) {
  // A regtest chain is normally run alone, so having no peers says nothing against it.
  if (network == Network::Regtest) return true;
  // A missing peer count compares as less than 0, so an own node must report at least one peer.
  if (mode == rpc::NodeMode::OwnNode) return node.peers > 0U;
  // Someone else's node need not tell, and is given the benefit of the doubt.
  const rpc::NodeHealth health = node.health.value_or(rpc::NodeHealth{});
  // A missing value equals neither false nor 0, so silence passes both tests. A peer count in the
  // health report takes precedence over the snapshot's.
  return health.synced != false && (health.peers ? health.peers : node.peers) != 0U;
}

NodeStatus failed_check(const WalletError& failure, rpc::NodeMode mode) {
  if (const auto* mismatch = failure.as<error::NodeNetworkMismatch>())
    return {.mode = mode, .reached = true, .chain = mismatch->chain};
  const bool busy = failure.is<error::NodeBusy>();
  // A node that refuses the request for its size has not said which chain it is on.
  const bool silent = failure.is<error::NodeUnreachable>() || failure.is<error::TooLarge>() ||
                      failure.is<error::CookieUnreadable>();
  // Failures outside these groups count as an answer from the node.
  return {.mode = mode, .reached = !busy && !silent, .busy = busy, .error = failure.fmt()};
}

}  // namespace

NodeStatus node_status(const rpc::RpcConfig& node, Network network, platform::Clock& clock) {
  const auto client = rpc::Rpc::create(node, clock);
  if (!client) return {.mode = node.mode, .error = client.error().fmt()};
  const auto snapshot = sync::check_node_chain(*client, network, true);
  if (!snapshot) return failed_check(snapshot.error(), node.mode);
  return {.mode = node.mode,
          .reached = true,
          .chain_ok = true,
          .ready = is_ready(*snapshot, node.mode, network),
          .chain = snapshot->chain,
          .tip = snapshot->tip,
          .peers = snapshot->peers,
          .health = snapshot->health,
          .best_block_hash = snapshot->best_block_hash,
          .verification_progress = snapshot->verification_progress};
}

}  // namespace brimlet::wallet
