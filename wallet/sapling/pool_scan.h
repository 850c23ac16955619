#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "wallet/sapling/trial_decryption.h"
#include "wallet/sapling/tx_id.h"
#include "wallet/storage/notes.h"
#include "zcash/witnessed_tree.h"

namespace brimlet::sapling {

/// One pool while a scan moves through the chain: its tree, and the wallet's notes with their live witnesses.
template <class Pool>
class PoolScan {
 public:
  using Record = std::conditional_t<zcash::IS_SAPLING<Pool>, NoteRec, orchard_pool::OrchardNoteRec>;

  /// Goes on from a checkpoint's tree and notes.
  static Result<PoolScan> resume(std::string_view tree_hex, std::vector<Record> notes,
                                 const viewkey::PoolKeys<Pool>& keys);

  /// Marks the notes that `tx` spends, appends its outputs to the tree and records those in `opened`, all
  /// under `txid`, its id. Says whether it did spend or pay a note of the wallet.
  Result<bool> apply(const zcash::Transaction& tx, LazyTxId& txid, std::uint32_t height,
                     const OpenedNotes<Pool>& opened);

  std::size_t note_count() const { return notes_.size(); }
  std::string tree_hex() { return storage::tree_hex(tree_.tree()); }
  /// Brings the witness text of every unspent note up to date.
  const std::vector<Record>& refreshed_notes();

 private:
  PoolScan(zcash::CommitmentTree<Pool> tree, const viewkey::PoolKeys<Pool>& keys)
      : tree_(std::move(tree)), full_key_(keys.full()) {}

  std::optional<zcash::WitnessId> follow_witness(const Record& note);
  void add(Record note, std::optional<zcash::WitnessId> witness);
  bool mark_spent(const Bytes32& nullifier, LazyTxId& txid, std::uint32_t height);
  void add_last_leaf(const OpenedNote<Pool>& opened, const std::string& txid, std::uint32_t index,
                     std::uint32_t height);

  zcash::WitnessedTree<Pool> tree_;
  /// Without it no nullifier, and so no spend, is known.
  std::optional<typename Pool::FullViewingKey> full_key_;
  std::vector<Record> notes_;
  std::vector<std::optional<zcash::WitnessId>> witnesses_;  ///< One for each note; none for a spent one.
  std::unordered_multimap<std::string, std::size_t> unspent_by_nullifier_;
};

}  // namespace brimlet::sapling
