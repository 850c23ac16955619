#pragma once

#include "src/app/snapshot.h"
#include "wallet/wallet/wallet.h"

namespace brimlet::worker {

/// Turns the results of one worker's passes into what is shown of the node.
class PassRecord {
 public:
  void apply(app::NodeState& node, const Result<wallet::SyncReport>& result, platform::Instant now);

 private:
  struct Success {
    platform::Instant time;
    std::uint32_t node_tip;
  };

  std::optional<Success> last_success_;
};

}  // namespace brimlet::worker
