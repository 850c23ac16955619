#include "src/worker/pass_record.h"

namespace brimlet::worker {
namespace {

/// A tip that climbs this much within the window is not following the miners but fetching old blocks.
constexpr std::uint64_t CATCHING_UP_BLOCKS = 3;
constexpr std::chrono::seconds CATCHING_UP_WINDOW{60};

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

}  // namespace

void PassRecord::apply(app::NodeState& node, const Result<wallet::SyncReport>& result,
                       platform::Instant now) {
  node.checking = false;
  if (!result) return apply_failure(node, result.error());

  const bool catching_up = last_success_ && now - last_success_->time < CATCHING_UP_WINDOW &&
                           result->node_tip >= last_success_->node_tip + CATCHING_UP_BLOCKS;
  node = {.node_facts = node.node_facts, .node_ok = true, .catching_up = catching_up};
  last_success_ = {now, result->node_tip};
}

}  // namespace brimlet::worker
