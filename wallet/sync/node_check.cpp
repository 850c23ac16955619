/*
 * Asks a node about its chain, compares the answers with the wallet's network and gathers them
 * into a snapshot. A single getblockchaininfo answer feeds the chain name, tip, upgrade and branch
 * checks, so they all speak of the same moment, while genesis, health and peers take further
 * calls. The upgrade step comes before the branch check because on Regtest it first sets the
 * heights in params. The first check to fail ends the run, and no snapshot is returned.
 */
#include "wallet/sync/node_check.h"

#include <fmt/core.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "build_settings.h"
#include "platform/number.h"
#include "platform/text.h"
#include "wallet/params.h"

namespace brimlet::sync {
namespace {

using rpc::as_text;
using rpc::Json;
using rpc::member;

std::string id_text(Branch branch) { return fmt::format("{:08x}", consensus_id(branch)); }

Result<std::string> check_chain_name(const Json& info, Network network) {
  std::string chain(as_text(member(info, "chain")).value_or(""));
  // Testnet and Regtest both expect "test" here, so only the genesis check can part them. An
  // answer without a name reads as empty and fails as a mismatch.
  if (chain != (network == Network::Mainnet ? "main" : "test"))
    return fail(error::NodeNetworkMismatch{chain, network});
  return chain;
}

Result<void> check_genesis_block(const rpc::Rpc& rpc, Network network) {
  const std::string hash = TRY(rpc.block_hash(0));
  const bool node_is_regtest = hash == build_settings::REGTEST_GENESIS;
  // Passes when both sides are Regtest or neither is; for the other networks, any hash but
  // Regtest's will do.
  if (node_is_regtest == (network == Network::Regtest)) return {};
  return fail(error::NodeNetworkMismatch{node_is_regtest ? "Regtest" : fmt::format("test (genesis {})", hash),
                                         network});
}

/// A node need not list an upgrade.
Result<void> check_upgrade(std::string_view name, std::optional<std::uint32_t> listed,
                           std::uint32_t expected) {
  if (!listed || *listed == expected) return {};
  return fail(error::Internal{
      fmt::format("the node activates {} at block {}, this wallet at block {}; update the wallet or the node",
                  name, *listed, expected)});
}

Result<void> check_or_learn_upgrades(const Json& info, Network network) {
  const auto nu1 = upgrade_activation_height(info, id_text(Branch::Nu6_2));
  const auto nu2 = upgrade_activation_height(info, id_text(Branch::Nu6_3));
  if (network == Network::Regtest) {
    // An upgrade that the node does not list is stored as 0, replacing whatever an earlier check
    // learned.
    params::regtest_nu1_height = nu1.value_or(0);
    params::regtest_nu2_height = nu2.value_or(0);
    return {};
  }
  TRY(check_upgrade("NU1", nu1, params::nu1_height(network).value()));
  return check_upgrade("NU2", nu2, params::nu2_height(network).value());
}

Result<void> check_next_branch(const Json& info, Network network, std::uint32_t next_height) {
  const auto reported = as_text(member(info, "consensus", "nextblock"));
  const Branch expected = params::branch_id_for(network, next_height);
  // A node that reports no next branch passes. Otherwise its text is read as hex and compared as a
  // number, not letter by letter.
  if (!reported || platform::parse_unsigned<std::uint32_t>(*reported, 16) == consensus_id(expected))
    return {};
  return fail(error::Internal{fmt::format(
      "node reports next-block branch id {}, expected {} for block {}; update the wallet or the node",
      *reported, id_text(expected), next_height)});
}

/// The user's own node has no health endpoint, and a public one does not list its peers.
Result<void> add_peers_and_health(const rpc::Rpc& rpc, NodeSnapshot& node) {
  const rpc::NodeMode mode = rpc.config().mode;
  if (mode != rpc::NodeMode::OwnNode) {
    const auto health = rpc.health();
    // Only a busy public node ends the check here. After any other failure the snapshot just goes
    // without health.
    if (!health && health.error().is<error::NodeBusy>() && mode == rpc::NodeMode::Public)
      return fail(health.error());
    if (health) node.health = *health;
  }
  // A public node without health keeps its peer count unset, which the send gate treats as unknown
  // and not as 0.
  if (node.health) {
    node.peers = node.health->peers;
  } else if (mode != rpc::NodeMode::Public) {
    node.peers = connected_peer_count(rpc);
  }
  return {};
}

}  // namespace

Result<NodeSnapshot> check_node_chain(const rpc::Rpc& rpc, Network network, bool check_genesis) {
  const Json info = TRY(rpc.call("getblockchaininfo", Json::array()));
  NodeSnapshot node;
  node.chain = TRY(check_chain_name(info, network));
  if (check_genesis) TRY(check_genesis_block(rpc, network));
  node.tip = TRY(rpc::tip_height(info));
  TRY(check_or_learn_upgrades(info, network));
  // With the tip at 100, the node's next-block id must be that of the branch for block 101.
  TRY(check_next_branch(info, network, node.tip + 1));
  TRY(add_peers_and_health(rpc, node));

  node.best_block_hash = as_text(member(info, "bestblockhash"));
  if (const Json& progress = member(info, "verificationprogress"); progress.is_number())
    node.verification_progress = progress.get<double>();
  // Read after all the calls, so the age that the send gate measures starts once the answers are
  // in.
  node.checked_at = rpc.clock().unix_now();
  return node;
}

std::optional<std::uint32_t> upgrade_activation_height(const Json& chain_info, std::string_view id) {
  const Json& upgrades = member(chain_info, "upgrades");
  if (!upgrades.is_object()) return std::nullopt;
  for (const auto& [name, upgrade] : upgrades.items()) {
    // Both sides are lowered, so a node may write the hex digits of its keys in either case.
    if (platform::ascii_lower_case(name) == platform::ascii_lower_case(id))
      return rpc::as_u32(member(upgrade, "activationheight"));
  }
  return std::nullopt;
}

std::optional<std::uint32_t> connected_peer_count(const rpc::Rpc& rpc) {
  const auto peers = rpc.call("getpeerinfo", Json::array());
  // A failed call gives no count instead of 0, because the send gate refuses on 0.
  if (!peers || !peers->is_array()) return std::nullopt;
  return static_cast<std::uint32_t>(std::ranges::count_if(*peers, [](const Json& peer) {
    // A peer that does not state its connection counts as connected.
    return as_text(member(peer, "connection_state")).value_or("connected") == "connected";
  }));
}

}  // namespace brimlet::sync
