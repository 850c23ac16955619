// While a wallet is open, one thread keeps it in step with the node and publishes the status snapshot.
#pragma once

#include "src/app/state.h"

namespace brimlet::worker {

/// Stops the worker and closes the open wallet with its setup; then opens `wallet`, if there is one, with
/// `setup` and a new worker. On a failure `wallet` is closed. The setup changes only under the wallet's lock,
/// lest a lock that runs meanwhile leave a wallet open whose backup nobody asks to check.
Outcome<void> install_wallet(app::AppState& state, std::optional<wallet::Wallet> wallet,
                             std::optional<app::PendingSetup> setup = std::nullopt);

/// Returns when a pass that began after this call has ended, well or not, or when waiting longer is of no
/// use. The caller must not hold the wallet's lock, which the pass needs.
void request_sync_pass_and_wait(app::WorkerControl& control);
void wake_worker(app::WorkerControl& control);

/// The height that the running scan has reached, which is ahead of the snapshot's.
std::optional<std::uint32_t> scan_progress_count(app::AppState& state);

}  // namespace brimlet::worker
