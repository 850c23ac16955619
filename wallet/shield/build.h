// Builds, proves and signs every transaction that has a shielded part.
#pragma once

#include "wallet/shield/plan.h"
#include "wallet/storage/notes.h"
#include "wallet/tx/build.h"
#include "zcash/pools/bundle.h"

namespace brimlet::shield {

/// The wallet's funds in one pool.
template <class Pool, class Record>
struct PoolFunds {
  const zcash::SpendingKey<Pool>& key;
  std::span<const Record> notes;  ///< The spendable ones.
  zcash::TreeNode anchor;         ///< The root of the pool's tree at the last scanned block.
};

using SaplingFunds = PoolFunds<zcash::Sapling, sapling::NoteRec>;
using OrchardFunds = PoolFunds<zcash::Orchard, orchard_pool::OrchardNoteRec>;

/// What a plan's references are spent from.
struct Funds {
  tx::KeyLookup transparent_key;
  SaplingFunds sapling;
  OrchardFunds orchard;
};

/// Checks the plan against the era and the notes once more, builds its transaction, and returns that only
/// when it reads back as planned. Only a plan with Sapling parts needs `prover`.
Result<tx::BuiltTransaction> build(const tx::Window& window, bool sapling_allowed, const ShieldedPlan& plan,
                                   const Funds& funds, const zcash::SaplingParameters* prover);

}  // namespace brimlet::shield
