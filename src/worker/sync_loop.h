#pragma once

#include "src/app/state.h"

namespace brimlet::worker {

/// The body of the "wallet-sync" thread: runs passes on the open wallet until it is stopped.
void sync_worker_loop(app::AppState& state, app::WorkerControl::WorkerHandle& self);

}  // namespace brimlet::worker
