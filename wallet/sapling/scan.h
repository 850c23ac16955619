// The scan of the chain's blocks for the wallet's Sapling and Orchard notes.
#pragma once

#include <cstdint>
#include <memory>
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

class ScanPipeline;

/// The fetching and trial decryption that a scan which used up its budget had under way. The next pass goes
/// on with them where it begins at the same block, with the same node and keys, once the node still holds
/// the blocks fetched; any other pass drops them.
/// While it is kept, it goes on working, on threads of its own, a bounded number of blocks ahead.
class ScanAhead {
 public:
  ScanAhead();
  ScanAhead(ScanAhead&&) noexcept;
  ScanAhead& operator=(ScanAhead&&) noexcept;
  ~ScanAhead();

  /// Stops the threads and drops what they made.
  void clear();

  /// For the scan, which alone knows what it holds.
  std::unique_ptr<ScanPipeline> take();
  void keep(std::unique_ptr<ScanPipeline> pipeline);

 private:
  std::unique_ptr<ScanPipeline> pipeline_;
};

/// Brings `state` towards `node_tip`, first rolling back what the node's chain no longer holds. Ends early,
/// after a whole block, when `budget` is used up or the client is told to stop. After a failure too, `state`
/// is that of a whole block. With `ahead`, goes on with what an earlier pass left there where it fits, and
/// leaves there what this one has under way when it ends on its budget.
Result<ScanOutcome> scan_view(SaplingState& state, Network network, const viewkey::ViewingKeys& keys,
                              const rpc::Rpc& rpc, std::uint32_t node_tip, ScanProgress& progress,
                              std::optional<platform::Duration> budget, ScanAhead* ahead = nullptr);

}  // namespace brimlet::sapling
