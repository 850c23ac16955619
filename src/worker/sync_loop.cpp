#include "src/worker/sync_loop.h"

#include "platform/memory.h"
#include "src/app/panic_hook.h"
#include "src/worker/pass_record.h"
#include "src/worker/proving_key.h"
#include "src/worker/refresh.h"

namespace brimlet::worker {
namespace {

using namespace std::chrono_literals;
using platform::Duration;
using WorkerHandle = app::WorkerControl::WorkerHandle;

constexpr Duration NO_WAIT{};
constexpr Duration SHORT_WAIT = 500ms;
constexpr Duration LONG_WAIT = 10s;

constexpr auto BEGIN_DEADLINE = 2s;
constexpr auto RELOCK_DEADLINE = 1s;
/// Keeps passes short, so that the snapshot moves and a command that asked for a pass soon gets it.
constexpr auto SCAN_BUDGET = 3s;

class SyncWorker {
 public:
  SyncWorker(app::AppState& state, WorkerHandle& self) : state_(state), self_(self) {}

  /// Answers how long to wait before the next pass.
  Duration run_pass() {
    auto job = begin();
    if (!job) return job.error();
    return finish(std::move(*job).run(SCAN_BUDGET, state_.clock, self_.stop_token(), &scan_ahead_));
  }

  /// What the scan runs ahead is of use only to a pass that follows at once.
  void drop_scan_ahead() { scan_ahead_.clear(); }

  /// For a pass that ended in a fault of the program.
  void forget_standstills() { record_.forget_standstills(); }

 private:
  /// The stop is tested with the lock held: the slot of a stopped worker may hold the next wallet already.
  bool is_own_wallet(const app::WalletSlot::Guard& slot) const {
    return !self_.stopped() && slot->has_value();
  }

  platform::Result<sync::SyncJob, Duration> begin() {
    const auto slot = TRY_OR(app::lock_wallet_with_deadline(state_, BEGIN_DEADLINE), SHORT_WAIT);
    if (!is_own_wallet(slot)) return fail(SHORT_WAIT);
    auto job = (*slot)->begin_sync();
    if (job) return std::move(*job);
    // Shown in place of "Connecting…" or "Node offline": the node has not been asked, so nothing speaks
    // against it, and only this sentence says why the wallet cannot go on.
    const auto snapshot = state_.snapshot.lock();
    app::NodeState& node = snapshot->node;
    node.last_error = commands::user_message(job.error());
    node.checking = false;
    node.node_ok = true;
    return fail(LONG_WAIT);
  }

  /// What a pass applied, to be shown once its save is written.
  struct Applied {
    Result<wallet::SyncReport> result;
    Reach before;
    Reach after;
  };

  Duration finish(sync::SyncOutcome outcome) {
    sapling::ScanAhead dropped;  // Stopped only once the wallet's lock has been let go.
    // Written between two holds of the lock, so that no command waits for it. What the pass brought is shown
    // only once it is on the disk, or the write has failed.
    wallet::PendingSave save;
    std::optional<Applied> applied;
    while (!self_.stopped()) {
      const auto slot = app::lock_wallet_with_deadline(state_, RELOCK_DEADLINE);
      if (!slot) continue;
      if (!is_own_wallet(*slot)) return SHORT_WAIT;
      // A pass that asked a node whose settings have been changed since tells nothing of the node in use
      // now, and is no failure to show: the next pass, with the new settings, runs at once. What its scan
      // runs ahead would go on asking the node that was left.
      if (outcome.rpc != (*slot)->value().data().rpc) {
        dropped = std::move(scan_ahead_);
        return NO_WAIT;
      }
      applied = apply((*slot)->value(), std::move(outcome), save);
      break;
    }
    if (!applied) return SHORT_WAIT;
    // After a failure the wallet saves again at its next pass.
    if (Result<void> written = state_.saves.write_now(std::move(save)); !written && applied->result)
      applied->result = fail(std::move(written).error());
    return show(*applied);
  }

  Applied apply(wallet::Wallet& wallet, sync::SyncOutcome outcome, wallet::PendingSave& save) {
    // What stood still at another node says nothing of this one. Settings that changed between two passes,
    // rather than during one, show only here.
    if (outcome.rpc != asked_) {
      record_.forget_standstills();
      asked_ = outcome.rpc;
    }
    const Reach before = Reach::of(wallet);
    auto result = wallet.finish_sync(std::move(outcome), save);
    const Reach after = Reach::of(wallet);
    if (result && result->caught_up) build_proving_key_ahead(wallet);
    return {std::move(result), before, after};
  }

  Duration show(const Applied& applied) {
    const auto& [result, before, after] = applied;
    while (!self_.stopped()) {
      const auto slot = app::lock_wallet_with_deadline(state_, RELOCK_DEADLINE);
      if (!slot) continue;
      if (!is_own_wallet(*slot)) break;
      const wallet::Wallet& wallet = (*slot)->value();
      const auto snapshot = state_.snapshot.lock();
      refresh_snapshot(*snapshot, wallet);
      if (const auto& node = wallet.node_snapshot())
        snapshot->node.node_facts = app::NodeFacts{node->tip, node->peers, node->health};
      record_.apply(snapshot->node, result, state_.clock.now(), before, after);
      break;
    }
    // A node that serves the same unusable answer is asked again only after the long wait.
    return result && !result->caught_up && !got_nowhere(result, before, after) ? NO_WAIT : LONG_WAIT;
  }

  app::AppState& state_;
  WorkerHandle& self_;
  PassRecord record_;
  /// The node of the last pass that `record_` was told of.
  std::optional<rpc::RpcConfig> asked_;
  /// Fetches and decrypts on while this thread finishes one pass and begins the next.
  sapling::ScanAhead scan_ahead_;
};

}  // namespace

void sync_worker_loop(app::AppState& state, WorkerHandle& self) {
  app::name_this_thread("wallet-sync");
  SyncWorker worker(state, self);
  while (self.begin_pass()) {
    Duration wait = LONG_WAIT;
    try {
      wait = worker.run_pass();
    } catch (...) {
      // Ending here would leave a wallet that looks synced and never moves again.
      app::panic_hook(std::current_exception());
      worker.forget_standstills();
      if (const auto snapshot = state.snapshot.lock(); !self.stopped())
        snapshot->node.last_error = commands::INTERNAL_ERROR;
    }
    if (wait != NO_WAIT) {
      worker.drop_scan_ahead();
      // Between passes that caught up, once a pass has freed what it used: the program goes on growing
      // otherwise, a little at each block, with the window open.
      platform::give_back_freed_pages();
    }
    self.finish_pass();
    if (wait != NO_WAIT) self.wait(wait);
  }
}

}  // namespace brimlet::worker
