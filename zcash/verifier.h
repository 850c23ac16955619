#pragma once

#include <span>

#include "zcash/pools/bundle.h"

namespace zcash {

/// Checks every shielded proof and signature of a version 5 transaction, and through them the value balances.
/// Anchors, nullifiers and transparent scripts are left to whoever knows the chain. `spent` holds the output
/// that each transparent input spends; `parameters` may be null for a transaction without a Sapling bundle.
Result<void> verify_shielded(const Transaction& tx, std::span<const TxOut> spent,
                             const SaplingParameters* parameters);

}  // namespace zcash
