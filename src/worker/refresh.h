#pragma once

#include "src/app/snapshot.h"
#include "wallet/wallet/wallet.h"

namespace brimlet::worker {

/// Rewrites everything but the node's state. An address that the wallet cannot give stays as it was.
void refresh_snapshot(app::StatusSnapshot& snapshot, const wallet::Wallet& wallet);

}  // namespace brimlet::worker
