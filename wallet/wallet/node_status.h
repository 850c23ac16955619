// A single test of a node, without a wallet.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "wallet/rpc/client.h"

namespace brimlet::wallet {

struct NodeStatus {
  rpc::NodeMode mode = rpc::NodeMode::OwnNode;
  bool reached = false;   ///< It answered at all.
  bool chain_ok = false;  ///< It passed the check; only then are `tip` and the members after it known.
  bool busy = false;
  bool ready = false;                ///< It is on the right chain and in touch with its network.
  std::optional<std::string> error;  ///< Nothing for a node on another chain, which `chain` describes.
  std::optional<std::string> chain;
  std::optional<std::uint32_t> tip;
  std::optional<std::uint32_t> peers;
  std::optional<rpc::NodeHealth> health;
  std::optional<std::string> best_block_hash;
  std::optional<double> verification_progress;
};

/// Every failure is told in the status.
NodeStatus node_status(const rpc::RpcConfig& node, Network network, platform::Clock& clock);

}  // namespace brimlet::wallet
