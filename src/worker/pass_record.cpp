#include "src/worker/pass_record.h"

#include "src/app/sentences.h"

namespace brimlet::worker {
namespace {

/// A tip that climbs this much within the window is not following the miners but fetching old blocks.
constexpr std::uint64_t CATCHING_UP_BLOCKS = 3;
constexpr std::chrono::seconds CATCHING_UP_WINDOW{60};
/// One pass can stop short for a reason of its own, such as a fork during it; two in a row are the node.
constexpr int STANDSTILLS_TOLD = 2;

bool means_no_answer(const WalletError& failure) {
  return failure.is<error::NodeUnreachable>() || failure.is<error::InvalidNodeUrl>() ||
         failure.is<error::CookieUnreadable>() || failure.is<error::NonLoopbackRpc>();
}

void apply_failure(app::NodeState& node, const WalletError& failure) {
  if (failure.is<error::NodeBusy>()) {
    node.node_busy = true;
  } else if (const auto* mismatch = failure.as<error::NodeNetworkMismatch>()) {
    node.node_ok = true;
    node.other_network = mismatch->chain;
  } else {
    node.node_ok = !means_no_answer(failure);
    node.node_busy = false;
    if (node.node_ok) node.last_error = failure.fmt();
  }
}

/// Nothing compares below a known height, so a first scan point counts as a move.
bool scan_moved(const Reach& before, const Reach& after) {
  return after.scanned > before.scanned || after.scanned_block != before.scanned_block;
}

}  // namespace

Reach Reach::of(const wallet::Wallet& wallet) {
  const auto& data = wallet.data();
  Reach reach{.transparent = data.transparent.height};
  if (data.sapling && data.sapling->tip) {
    reach.scanned = data.sapling->tip->height;
    reach.scanned_block = data.sapling->tip->block_hash;
  }
  return reach;
}

bool got_nowhere(const Result<wallet::SyncReport>& result, const Reach& before, const Reach& after) {
  return result && !result->caught_up && result->new_addresses == 0 && !scan_moved(before, after) &&
         after.transparent <= before.transparent;
}

void PassRecord::apply(app::NodeState& node, const Result<wallet::SyncReport>& result, platform::Instant now,
                       const Reach& before, const Reach& after) {
  // What stood still before a retry, or at a node that has been replaced, tells nothing of the node now.
  if (node.checking) forget_standstills();
  node.checking = false;
  if (!result) {
    forget_standstills();
    return apply_failure(node, result.error());
  }

  const bool catching_up = last_success_ && now - last_success_->time < CATCHING_UP_WINDOW &&
                           result->node_tip >= last_success_->node_tip + CATCHING_UP_BLOCKS;
  node = {.node_facts = node.node_facts, .node_ok = true, .catching_up = catching_up};
  last_success_ = {now, result->node_tip};
  note_standstill(node, *result, before, after);
}

void PassRecord::note_standstill(app::NodeState& node, const wallet::SyncReport& report, const Reach& before,
                                 const Reach& after) {
  // Counted whatever the transparent half did: on a chain that is still mined, that rises with every block.
  const bool stood_still = after.scanned && *after.scanned < report.node_tip && !scan_moved(before, after);
  if (!stood_still) return forget_standstills();
  if (stood_at_ != after.scanned) standstills_ = 0;
  stood_at_ = after.scanned;
  // The scan ends without a fault only at the budget, after a block, or at a block that does not continue.
  if (++standstills_ >= STANDSTILLS_TOLD) node.last_error = commands::unchained_block_message(*stood_at_ + 1);
}

void PassRecord::forget_standstills() {
  stood_at_.reset();
  standstills_ = 0;
}

}  // namespace brimlet::worker
