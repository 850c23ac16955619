// Whether a node is on the wallet's chain, and whether the wallet is in step with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "wallet/rpc/client.h"

namespace brimlet::sync {

/// What a check learned about the node.
struct NodeSnapshot {
  std::uint32_t tip = 0;
  std::string chain;  ///< "main" or "test".
  std::optional<std::string> best_block_hash;
  std::optional<double> verification_progress;
  std::optional<std::uint32_t> peers;
  std::optional<rpc::NodeHealth> health;
  std::uint64_t checked_at = 0;  ///< Unix time, by the client's clock.
};

/// Checks the node's chain and its upgrade schedule. Only the genesis block tells Regtest from Testnet.
/// On Regtest, where no constant fixes the upgrade heights, it stores the node's for the whole process.
Result<NodeSnapshot> check_node_chain(const rpc::Rpc& rpc, Network network, bool check_genesis);

/// The height at which an answer to "getblockchaininfo" activates the upgrade with this id of 8 hex digits.
std::optional<std::uint32_t> upgrade_activation_height(const rpc::Json& chain_info, std::string_view id);

/// Nothing when the node does not tell.
std::optional<std::uint32_t> connected_peer_count(const rpc::Rpc& rpc);

/// How far the wallet has followed the chain.
struct WalletHeights {
  std::optional<std::uint32_t> scanned;  ///< Nothing before the first scan.
  std::uint32_t transparent = 0;
};

/// Refuses with `NotSynced` until the wallet has caught up with a recent snapshot of a node that is itself in
/// step with its network. `now` is Unix time.
Result<void> send_gate(Network network, rpc::NodeMode mode, const WalletHeights& heights,
                       const std::optional<NodeSnapshot>& node, std::uint64_t now);

}  // namespace brimlet::sync
