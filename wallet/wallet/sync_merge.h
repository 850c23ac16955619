// How what a sync pass has learned enters the stored records. Each function tells whether the file has to be
// saved.
#pragma once

#include <set>
#include <string>

#include "wallet/storage/wallet_data.h"
#include "wallet/sync/pass.h"
#include "wallet/wallet/key_ring.h"

namespace brimlet::wallet {

/// Keeps only coins that one of `keys` can spend, whatever the node claims.
bool merge_transparent(WalletData& data, const KeyRing& keys, const sync::TransparentFetch& fetch);

/// What a pass scans on: `state`, less the transactions and note blocks at or below its oldest checkpoint,
/// which no roll-back reaches and a pass would only copy. Those of `pending` stay, as the pass looks for
/// them.
sapling::SaplingState state_for_pass(const sapling::SaplingState& state,
                                     const std::vector<PendingTx>& pending);

/// Takes over `scanned`, what `state_for_pass` gave of `state` once the pass has advanced it.
bool merge_scan(sapling::SaplingState& state, sapling::SaplingState scanned);

/// Drops the pending transactions that are buried beyond a reorganisation, and those that have expired.
/// Without the node's `mempool` none counts as expired.
bool prune_pending(WalletData& data, std::uint32_t node_tip,
                   const std::optional<std::set<std::string>>& mempool);

}  // namespace brimlet::wallet
