/*
 * Picks out, from the stored coins and notes, those that a new transaction may spend, leaving out
 * whatever a pending transaction already spends. Coins pass from `free_utxos` through
 * `mature_coins`, which adds the maturity rule; notes of either pool pass through one template
 * that is told the pool by a pointer to member. Everything is worked out afresh from the wallet
 * data passed in, so a result may be stale once that data changes.
 */
#include "wallet/wallet/spendable.h"

namespace brimlet::wallet {
namespace {

// `list` chooses which of a transaction's two lists is gathered. An entry named by several
// transactions appears once.
std::unordered_set<std::string> union_of(const std::vector<PendingTx>& pending,
                                         std::vector<std::string> PendingTx::* list) {
  std::unordered_set<std::string> all;
  for (const PendingTx& tx : pending) all.insert((tx.*list).begin(), (tx.*list).end());
  return all;
}

// Without `with_mined` a mined coin is left out however old it is.
std::vector<tx::Coin> mature_coins(const WalletData& data, std::uint32_t next_block, bool with_mined) {
  std::vector<tx::Coin> coins;
  for (const StoredUtxo& utxo : free_utxos(data)) {
    if (is_mature(utxo, next_block) && (with_mined || !utxo.coinbase))
      coins.push_back({utxo.txid, utxo.address, utxo.satoshis, utxo.output_index, utxo.height});
  }
  return coins;
}

template <class Record, class Visit>
void for_each_spendable(const WalletData& data, std::vector<Record> sapling::ScanPoint::* pool, Visit visit) {
  // Before the first scan point there is nothing to visit, so the lists come out empty and the
  // sums 0.
  if (!data.sapling || !data.sapling->tip) return;
  const sapling::ScanPoint& tip = *data.sapling->tip;
  const auto held_back = pending_nullifiers(data.pending);
  for (const Record& note : tip.*pool) {
    // `spent_in` covers the spends that the scan has recorded, `held_back` those that are still
    // only pending.
    if (!note.spent_in && !held_back.contains(note.nullifier) && note.height <= tip.height) visit(note);
  }
}

template <class Record>
std::vector<Record> spendable_notes(const WalletData& data, std::vector<Record> sapling::ScanPoint::* pool) {
  std::vector<Record> notes;
  for_each_spendable(data, pool, [&](const Record& note) { notes.push_back(note); });
  return notes;
}

/// Without copying the notes, each of which holds its witness.
template <class Record>
std::uint64_t spendable_value(const WalletData& data, std::vector<Record> sapling::ScanPoint::* pool) {
  std::uint64_t value = 0;
  for_each_spendable(data, pool, [&](const Record& note) { value += note.value; });
  return value;
}

}  // namespace

std::unordered_set<std::string> pending_inputs(const std::vector<PendingTx>& pending) {
  return union_of(pending, &PendingTx::inputs);
}

std::unordered_set<std::string> pending_nullifiers(const std::vector<PendingTx>& pending) {
  return union_of(pending, &PendingTx::nullifiers);
}

bool is_mature(const StoredUtxo& utxo, std::uint32_t next_block) {
  // The first comparison guards the unsigned subtraction, which would wrap to a huge number for a
  // coin above `next_block` and let it pass. A coin mined at 500 gives 99 for block 599 and has to
  // wait; block 600 gives 100 and may spend it.
  return !utxo.coinbase || (next_block >= utxo.height && next_block - utxo.height >= COINBASE_MATURITY);
}

bool is_held_back(const StoredUtxo& utxo, const std::unordered_set<std::string>& held_back) {
  // Most often nothing is pending, and no coin's outpoint need be written out.
  return !held_back.empty() && held_back.contains(tx::outpoint_text(utxo.txid, utxo.output_index));
}

std::vector<StoredUtxo> free_utxos(const WalletData& data) {
  const auto held_back = pending_inputs(data.pending);
  std::vector<StoredUtxo> utxos;
  for (const StoredUtxo& utxo : data.transparent.utxos) {
    if (!is_held_back(utxo, held_back)) utxos.push_back(utxo);
  }
  return utxos;
}

std::vector<tx::Coin> spendable_coins(const WalletData& data, bool allow_unshielded_coinbase) {
  // The earliest block that can take the transaction is the one after the transparent data's
  // height: with data at 1099, a coin mined at 1000 is just mature.
  return mature_coins(data, data.transparent.height + 1, allow_unshielded_coinbase);
}

std::vector<tx::Coin> shieldable_coins(const WalletData& data, std::uint32_t next_block) {
  return mature_coins(data, next_block, true);
}

std::vector<sapling::NoteRec> spendable_sapling_notes(const WalletData& data) {
  return spendable_notes(data, &sapling::ScanPoint::notes);
}

std::vector<orchard_pool::OrchardNoteRec> spendable_orchard_notes(const WalletData& data) {
  return spendable_notes(data, &sapling::ScanPoint::orchard_notes);
}

std::uint64_t spendable_sapling_value(const WalletData& data) {
  return spendable_value(data, &sapling::ScanPoint::notes);
}

std::uint64_t spendable_orchard_value(const WalletData& data) {
  return spendable_value(data, &sapling::ScanPoint::orchard_notes);
}

}  // namespace brimlet::wallet
