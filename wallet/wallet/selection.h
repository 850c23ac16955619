// Chooses the inputs, the fee and the change of transactions with a shielded part.
#pragma once

#include <optional>
#include <vector>

#include "wallet/shield/plan.h"
#include "wallet/wallet/era.h"

namespace brimlet::wallet {

/// What a selection may spend, in any order. It considers the `tx::MAX_INPUTS` largest of each list.
struct Candidates {
  std::vector<tx::Coin> coins;
  std::vector<shield::NoteRecKey> sapling_notes;
  std::vector<shield::NoteRecKey> orchard_notes;
};

/// How a plan refers to these stored notes.
template <class Record>
std::vector<shield::NoteRecKey> note_keys(const std::vector<Record>& notes) {
  std::vector<shield::NoteRecKey> keys;
  keys.reserve(notes.size());
  for (const Record& note : notes) keys.push_back({note.nullifier, note.value});
  return keys;
}

/// Takes inputs one at a time, largest first and the recipient's pool first, until they pay `amount` and the
/// fee exactly or leave change. It looks for no better combination.
Result<shield::ShieldedPlan> select_shielded_payments(const Era& era, Candidates candidates,
                                                      const Recipient& recipient, std::uint64_t amount);

// These spend their inputs whole. What does not fit into one transaction is left for the next.

/// To the wallet itself, in the newest pool that is open.
Result<shield::ShieldedPlan> shield_plan(const Era& era, std::vector<tx::Coin> coins);
Result<shield::ShieldedPlan> sweep_plan(const Era& era, std::vector<tx::Coin> coins,
                                        const Recipient& recipient);
/// To the wallet itself in Orchard, which is possible between NU1 and NU2.
Result<shield::ShieldedPlan> move_plan(const Era& era, std::vector<shield::NoteRecKey> sapling_notes);

}  // namespace brimlet::wallet
