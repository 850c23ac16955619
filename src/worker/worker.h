// While a wallet is open, one thread keeps it in step with the node and publishes the status snapshot.
#pragma once

#include "src/app/state.h"

namespace brimlet::worker {

/// Stops the worker and closes the open wallet; then opens `wallet`, if there is one, with a new worker. On a
/// failure `wallet` is closed.
Outcome<void> install_wallet(app::AppState& state, std::optional<wallet::Wallet> wallet);

/// Returns when a pass that began after this call has ended, well or not, or when waiting longer is of no
/// use. The caller must not hold the wallet's lock, which the pass needs.
void request_sync_pass_and_wait(app::WorkerControl& control);
void wake_worker(app::WorkerControl& control);

/// The height that the running scan has reached, which is ahead of the snapshot's.
std::optional<std::uint32_t> scan_progress_count(app::AppState& state);

}  // namespace brimlet::worker
