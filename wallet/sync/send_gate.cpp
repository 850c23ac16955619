/*
 * Decides whether the wallet may send, from a stored snapshot and the wallet's heights alone,
 * without calling the node. The first check to fail gives its reason as NotSynced, and later
 * checks build on earlier ones: the snapshot must exist before its age and tip are read.
 */
#include <fmt/core.h>

#include "wallet/sync/node_check.h"

namespace brimlet::sync {
namespace {

constexpr std::uint64_t MAX_SNAPSHOT_AGE_SECS = 600;

template <class... Arguments>
auto not_synced(fmt::format_string<Arguments...> reason, Arguments&&... arguments) {
  return fail(error::NotSynced{fmt::format(reason, std::forward<Arguments>(arguments)...)});
}

Result<void> check_in_step_with_network(rpc::NodeMode mode, const NodeSnapshot& node) {
  std::string_view name = "your node";
  std::optional<std::uint32_t> peers = node.peers;
  if (mode != rpc::NodeMode::OwnNode) {
    name = mode == rpc::NodeMode::Public ? "the public node" : "the node";
    const rpc::NodeHealth health = node.health.value_or(rpc::NodeHealth{});
    // Health that is missing, or silent on this, counts as synced; only a plain false refuses.
    if (!health.synced.value_or(true)) return not_synced("{} is still catching up with the network", name);
    if (health.peers) peers = health.peers;
  }
  // An unknown count passes, as an empty optional does not equal 0.
  if (peers == 0U) return not_synced("{} has no peers, so its tip may be old", name);
  return {};
}

}  // namespace

Result<void> send_gate(Network network, rpc::NodeMode mode, const WalletHeights& heights,
                       const std::optional<NodeSnapshot>& node, std::uint64_t now) {
  if (!node) return not_synced("the wallet has not reached the node yet");
  // The first comparison keeps the unsigned subtraction from wrapping when the clock has gone
  // back. An age of 600 seconds still passes, 601 does not.
  if (now > node->checked_at && now - node->checked_at > MAX_SNAPSHOT_AGE_SECS)
    return not_synced("no recent answer from the node");
  if (!heights.scanned)
    return not_synced("the wallet has not scanned any blocks yet (node at {})", node->tip);
  // Being ahead of the node's tip refuses too, not only being behind.
  if (*heights.scanned != node->tip)
    return not_synced("the wallet has scanned to block {} of {}", *heights.scanned, node->tip);
  if (heights.transparent != node->tip)
    return not_synced("the transparent balance is from block {}, the node is at {}", heights.transparent,
                      node->tip);
  // A Regtest node may send without peers.
  if (network == Network::Regtest) return {};
  return check_in_step_with_network(mode, *node);
}

}  // namespace brimlet::sync
