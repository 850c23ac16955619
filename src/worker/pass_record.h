#pragma once

#include "src/app/snapshot.h"
#include "wallet/wallet/wallet.h"

namespace brimlet::worker {

/// How far the wallet has come: the shielded scan and the transparent history.
struct Reach {
  std::optional<std::uint32_t> scanned;
  std::string scanned_block;  ///< Its hash, which a roll-back changes even where it leaves the height.
  std::uint32_t transparent = 0;

  static Reach of(const wallet::Wallet& wallet);
};

/// A pass that is not done yet and raised no height: repeating it at once would only ask the node the same.
bool got_nowhere(const Result<wallet::SyncReport>& result, const Reach& before, const Reach& after);

/// Turns the results of one worker's passes into what is shown of the node.
class PassRecord {
 public:
  /// `before` and `after` are the wallet's heights on either side of the pass. A `node` that is `checking`
  /// has been opened anew since the last pass, by a retry or by other node settings.
  void apply(app::NodeState& node, const Result<wallet::SyncReport>& result, platform::Instant now,
             const Reach& before = {}, const Reach& after = {});
  /// Passes stand still in a row only on one node and without a failure between them: called when the node
  /// changes, and for a pass that fails without `apply`.
  void forget_standstills();

 private:
  struct Success {
    platform::Instant time;
    std::uint32_t node_tip;
  };

  /// Whether the scan stood still below the node's tip, and where, for the passes in a row that did.
  void note_standstill(app::NodeState& node, const wallet::SyncReport& report, const Reach& before,
                       const Reach& after);

  std::optional<Success> last_success_;
  std::optional<std::uint32_t> stood_at_;
  int standstills_ = 0;
};

}  // namespace brimlet::worker
