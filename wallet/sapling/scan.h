// The scan of the chain's blocks for the wallet's Sapling and Orchard notes.
#pragma once

#include <cstdint>
#include <optional>

#include "wallet/rpc/client.h"
#include "wallet/sapling/progress.h"
#include "wallet/storage/scan_state.h"
#include "wallet/viewkey/viewing_keys.h"

namespace brimlet::sapling {

/// The deepest reorganisation that the wallet follows. What is buried deeper counts as final.
constexpr std::uint32_t MAX_REORG_DEPTH = 20;

struct ScanOutcome {
  /// The height of the tip that the first roll-back abandoned.
  std::optional<std::uint32_t> rolled_back_from;
  std::uint32_t scanned_to = 0;
  std::uint32_t notes_found = 0;
  bool reached_tip = false;
};

/// Brings `state` towards `node_tip`, first rolling back what the node's chain no longer holds. Ends early,
/// after a whole block, when `budget` is used up or the client is told to stop. After a failure too, `state`
/// is that of a whole block.
Result<ScanOutcome> scan_view(SaplingState& state, Network network, const viewkey::ViewingKeys& keys,
                              const rpc::Rpc& rpc, std::uint32_t node_tip, ScanProgress& progress,
                              std::optional<platform::Duration> budget);

}  // namespace brimlet::sapling
