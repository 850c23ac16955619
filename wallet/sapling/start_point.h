#pragma once

#include "wallet/sapling/scan.h"

namespace brimlet::sapling {

/// Refuses a node so far behind that following it would take back what the wallet holds for final.
Result<void> check_node_lag(std::uint32_t node_tip, std::uint32_t wallet_height);

/// Gives `state` a tip on the node's chain to scan on from: a new wallet gets the node's trees from just
/// below its birthday, and a tip that the chain has left behind is rolled back through the history. Returns
/// the height of the tip that was abandoned first, if any was.
Result<std::optional<std::uint32_t>> find_start_point(SaplingState& state, const rpc::Rpc& rpc,
                                                      std::uint32_t node_tip);

}  // namespace brimlet::sapling
