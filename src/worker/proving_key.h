// Orchard's proving key, built before the first payment needs it.
#pragma once

#include <future>
#include <optional>

#include "wallet/wallet/wallet.h"

namespace brimlet::worker {

/// Once a process, starts building Orchard's proving key on a thread of its own when `wallet` could make an
/// Orchard proof, so that its first payment does not spend seconds on the key. Call it after a pass that has
/// caught up: during a scan the build would take the cores that the scan uses. A payment that comes while
/// the key is being built waits for that build.
void build_proving_key_ahead(const wallet::Wallet& wallet);

/// The build that `build_proving_key_ahead` started, if it did: it answers whether it built the key, which it
/// does unless a payment came first.
std::optional<std::shared_future<bool>> proving_key_build();

}  // namespace brimlet::worker
