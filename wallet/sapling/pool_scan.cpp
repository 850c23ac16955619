/*
 * Follows one shielded pool through the chain: it appends outputs to the commitment tree, keeps
 * witnesses for the wallet's unspent notes and recognises spends by nullifier. Transactions must
 * be applied in chain order, because a leaf's position depends on all outputs before it. `notes_`
 * and `witnesses_` run in parallel and the nullifier map holds indices into both, so notes are
 * appended and never removed.
 */
#include "wallet/sapling/pool_scan.h"

#include "platform/codec/hex.h"

namespace brimlet::sapling {

using zcash::IS_SAPLING;

template <class Pool>
Result<PoolScan<Pool>> PoolScan<Pool>::resume(std::string_view tree_hex, std::vector<Record> notes,
                                              const viewkey::PoolKeys<Pool>& keys) {
  PoolScan scan(TRY(storage::tree_from_hex<Pool>(tree_hex)), keys);
  for (Record& note : notes) {
    // Must come before `add`, which takes the note over. A spent note needs no witness.
    const auto witness = note.spent_in ? std::nullopt : scan.follow_witness(note);
    // A damaged Sapling witness leaves its own note unspendable, and does not hold up the scan.
    if (!witness && !note.spent_in && !IS_SAPLING<Pool>)
      return fail(error::CorruptWalletFile{"orchard note witness"});
    scan.add(std::move(note), witness);
  }
  return scan;
}

template <class Pool>
Result<bool> PoolScan<Pool>::apply(const zcash::Transaction& tx, LazyTxId& txid, std::uint32_t height,
                                   const OpenedNotes<Pool>& opened) {
  const auto& bundle = Pool::bundle(tx);
  if (!bundle) return false;

  bool concerns_wallet = false;
  // `|=` still calls `mark_spent` after a match; a short-circuiting `||` would leave later spends
  // unmarked.
  for (const auto& spend : Pool::spends(*bundle))
    concerns_wallet |= mark_spent(spend.nullifier, txid, height);

  const auto outputs = Pool::outputs(*bundle);
  // Outputs of strangers are appended too, or the positions and witnesses of the wallet's notes
  // would be wrong.
  for (std::uint32_t index = 0; index < outputs.size(); ++index) {
    // The block's reader has refused every commitment that is no node, which leaves one way to fail.
    TRY_OR(tree_.append(outputs[index].commitment),
           error::Internal{IS_SAPLING<Pool> ? "tree full" : "orchard tree full"});
    // The key is the output's address in memory, so the transaction must be the very object that
    // was decrypted, not a copy. The note is added before the next append, while its leaf is still
    // the last.
    if (const auto note = opened.find(&outputs[index]); note != opened.end()) {
      add_last_leaf(note->second, txid.text(), index, height);
      concerns_wallet = true;
    }
  }
  return concerns_wallet;
}

template <class Pool>
auto PoolScan<Pool>::refreshed_notes() -> const std::vector<Record>& {
  // A note without a live witness keeps the text it already has.
  for (std::size_t i = 0; i < notes_.size(); ++i)
    if (witnesses_[i]) notes_[i].witness = storage::witness_hex(tree_.witness(*witnesses_[i]));
  return notes_;
}

/// Nothing when the stored witness cannot be read, or is that of a tree of another size.
template <class Pool>
std::optional<zcash::WitnessId> PoolScan<Pool>::follow_witness(const Record& note) {
  auto witness = note.read_witness();
  return witness ? tree_.follow(std::move(*witness)) : std::nullopt;
}

template <class Pool>
void PoolScan<Pool>::add(Record note, std::optional<zcash::WitnessId> witness) {
  // The size before the push is the new note's index: 0 for the first.
  if (!note.spent_in) unspent_by_nullifier_.emplace(note.nullifier, notes_.size());
  notes_.push_back(std::move(note));
  witnesses_.push_back(witness);
}

template <class Pool>
bool PoolScan<Pool>::mark_spent(const Bytes32& nullifier, LazyTxId& txid, std::uint32_t height) {
  const auto [first, last] = unspent_by_nullifier_.equal_range(platform::to_hex(nullifier));
  if (first == last) return false;
  // Several notes may be filed under one nullifier, and a single spend marks them all.
  for (auto entry = first; entry != last; ++entry) {
    const std::size_t i = entry->second;
    notes_[i].spent_in = txid.text();
    notes_[i].spent_height = height;
    // Emptying the slot keeps `refreshed_notes` from asking the tree for a witness it was told to
    // forget.
    if (const auto witness = std::exchange(witnesses_[i], std::nullopt)) tree_.forget(*witness);
  }
  // Erased only now, because the loop still needed these entries.
  unspent_by_nullifier_.erase(first, last);
  return true;
}

template <class Pool>
void PoolScan<Pool>::add_last_leaf(const OpenedNote<Pool>& opened, const std::string& txid,
                                   std::uint32_t index, std::uint32_t height) {
  const auto& [note, memo] = opened.plaintext;
  // Positions start at zero: when this leaf has made the size 8, its position is 7.
  const std::uint64_t position = tree_.size() - 1;
  std::optional<Bytes32> nullifier;
  if (full_key_) nullifier = Pool::nullifier(note, *full_key_, opened.scope, position);
  const bool internal = opened.scope == zcash::Scope::Internal;
  add(Record::create(txid, index, height, note, internal, nullifier, memo), tree_.witness_last_leaf());
}

// The member bodies are in this source file, so the two pools are instantiated here for other
// files to link with.
template class PoolScan<zcash::Sapling>;
template class PoolScan<zcash::Orchard>;

}  // namespace brimlet::sapling
