// Commands show this copy of the open wallet and its node, so showing never waits for the wallet's lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wallet/rpc/client.h"
#include "wallet/wallet/balance.h"
#include "wallet/wallet/history.h"

namespace brimlet::app {

/// What the last node check learned.
struct NodeFacts {
  std::uint32_t tip = 0;
  std::optional<std::uint32_t> peers;
  std::optional<rpc::NodeHealth> health;
};

/// Written by the sync worker after each pass.
struct NodeState {
  std::optional<std::string> other_network;  ///< What a node on the wrong chain said it is on.
  std::optional<std::string> last_error;
  std::optional<NodeFacts> node_facts;
  bool checking = false;     ///< No pass has reported yet.
  bool node_ok = false;      ///< The node answered, or a pass failed before it was asked.
  bool node_busy = false;    ///< It asked to be left alone for a while.
  bool catching_up = false;  ///< Its own tip is still climbing fast.

  static NodeState opening() { return {.checking = true}; }
};

/// As constructed, it stands for no open wallet.
struct StatusSnapshot {
  std::optional<Network> network;
  std::optional<rpc::RpcConfig> rpc_config;
  std::optional<wallet::Balance> balance;
  std::vector<wallet::HistoryEntry> history;
  std::string transparent_address;
  std::string sapling_address;  ///< Empty once Sapling cannot be paid.
  std::string unified_address;
  NodeState node;
  std::optional<std::uint32_t> nu2_height;
  std::optional<std::uint32_t> shielded_height;  ///< Nothing before the first scan.
  std::uint32_t transparent_height = 0;
  bool shielded_only = false;    ///< The next block takes no transparent payments.
  bool sapling_allowed = false;  ///< The next block still takes Sapling payments.
};

}  // namespace brimlet::app
