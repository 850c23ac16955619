/*
 * Swaps the wallet in the shared slot and passes waits, wake-ups and progress queries on to what
 * the sync thread shares. A swap stops the worker, takes the slot's lock and empties all that was
 * published for the old wallet. If there is a new one, it then starts a thread and publishes. The
 * `unlocked` flag is cleared first and set last.
 */
#include "src/worker/worker.h"

#include "src/worker/refresh.h"
#include "src/worker/sync_loop.h"

namespace brimlet::worker {
namespace {

constexpr std::chrono::seconds SWAP_DEADLINE{60};
constexpr std::chrono::seconds LONGEST_PASS_WAIT{45};

void close_wallet(app::AppState& state, std::optional<wallet::Wallet>& slot) {
  state.unlocked = false;
  slot.reset();
  state.pending_setup.replace(std::nullopt);
  state.scan_progress.replace(nullptr);
  state.snapshot.replace({});
}

void publish(app::AppState& state, const wallet::Wallet& wallet, std::optional<app::PendingSetup> setup) {
  app::StatusSnapshot snapshot{.node = app::NodeState::opening()};
  refresh_snapshot(snapshot, wallet);
  state.pending_setup.replace(std::move(setup));
  state.scan_progress.replace(wallet.scan_progress());
  state.snapshot.replace(std::move(snapshot));
  state.unlocked = true;
}

}  // namespace

Outcome<void> install_wallet(app::AppState& state, std::optional<wallet::Wallet> wallet,
                             std::optional<app::PendingSetup> setup) {
  // The running worker is stopped before the wait for the lock, since its passes need that lock
  // too.
  state.worker.stop();
  const auto slot = TRY(app::lock_wallet_with_deadline(state, SWAP_DEADLINE));
  state.worker.stop();  // Another installation may have started one meanwhile.
  close_wallet(state, *slot);
  if (!wallet) return {};

  // The new worker cannot begin before this function lets go of the slot.
  const auto started = state.worker.start([&state](auto& self) { sync_worker_loop(state, self); });
  // The slot is already empty here, so a failed start leaves no wallet open.
  if (!started) return refuse("Could not start syncing the wallet: " + started.error().message);
  wallet->sync_before_send = false;
  publish(state, slot->emplace(std::move(*wallet)), std::move(setup));
  return {};
}

void request_sync_pass_and_wait(app::WorkerControl& control) { control.await_fresh_pass(LONGEST_PASS_WAIT); }

void wake_worker(app::WorkerControl& control) { control.wake(); }

std::optional<std::uint32_t> scan_progress_count(app::AppState& state) {
  const auto progress = state.scan_progress.copy();
  // No progress object and a count of 0 both end as nullopt.
  const std::uint32_t scanned = progress ? progress->scanned.load() : 0;
  return scanned != 0 ? std::optional(scanned) : std::nullopt;
}

}  // namespace brimlet::worker
