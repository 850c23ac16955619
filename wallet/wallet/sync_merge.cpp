/*
 * Merges the results of a sync pass into the wallet's records. The transparent part is rebuilt
 * from each fetch, whereas the shielded part is split at a settled height: `state_for_pass` copies
 * mainly what lies above it, and `merge_scan` later replaces just that part. Both take the height
 * from the same state's history, so that history must not change between the two calls.
 * `prune_pending` reads the heights and records of both parts, and so belongs after the merges.
 */
#include "wallet/wallet/sync_merge.h"

#include <algorithm>
#include <unordered_set>

#include "platform/codec/hex.h"

namespace brimlet::wallet {
namespace {

// A fetch may bring fewer records than ids: older records are carried over as long as their id is
// still listed, and dropped once it is not, as after a fork.
sapling::TxInfos merged_records(sapling::TxInfos txs, const sync::TransparentFetch& fetch) {
  for (const sapling::TxInfo& info : fetch.infos) txs.insert_or_assign(info.txid, info);
  const std::unordered_set<std::string_view> listed(fetch.txids.begin(), fetch.txids.end());
  std::erase_if(txs, [&](const auto& record) { return !listed.contains(record.first); });
  return txs;
}

// The script is rebuilt from the wallet's own key and compared, since the address alone is only
// the node's word for who can spend the coin.
bool pays_own_key(const rpc::NodeUtxo& utxo, const KeyRing& keys) {
  const KeyEntry* key = keys.find(utxo.address);
  return key && utxo.script == platform::to_hex(tx::p2pkh_script(key->public_key_hash()));
}

/// When in doubt a coin counts as mined, which keeps it from being spent too early.
bool is_coinbase(const std::string& txid, const sapling::TxInfos& txs,
                 const std::map<std::string, bool>& cache) {
  if (const auto record = txs.find(txid); record != txs.end()) return record->second.coinbase;
  const auto cached = cache.find(txid);
  return cached == cache.end() || cached->second;
}

bool same_block(const platform::Shared<sapling::ScanPoint>& a,
                const platform::Shared<sapling::ScanPoint>& b) {
  if (!a || !b) return !a && !b;
  return a->height == b->height && a->block_hash == b->block_hash;
}

/// At or below it the scan neither adds nor takes back anything: no fork is followed beyond the oldest
/// checkpoint.
std::uint32_t settled_height(const sapling::SaplingState& state) {
  // The front of the history is its oldest checkpoint. With neither history nor tip the answer is
  // 0.
  if (!state.history.empty()) return state.history.front()->height;
  return state.tip ? state.tip->height : 0;
}

bool is_buried(const sapling::TxInfos& txs, const std::string& txid, std::uint32_t synced) {
  const auto record = txs.find(txid);
  // The sum is taken in 64 bits so that a very large height cannot wrap round and look buried.
  return record != txs.end() && record->second.height &&
         std::uint64_t{*record->second.height} + sapling::MAX_REORG_DEPTH <= synced;
}

}  // namespace

bool merge_transparent(WalletData& data, const KeyRing& keys, const sync::TransparentFetch& fetch) {
  TransparentState merged{.height = fetch.height, .txs = merged_records(data.transparent.txs, fetch)};
  for (const rpc::NodeUtxo& utxo : fetch.utxos) {
    // The records are to describe the chain at one height, so coins from blocks above the fetch
    // are left for a later one.
    if (utxo.height <= fetch.height && pays_own_key(utxo, keys))
      merged.utxos.push_back({utxo, is_coinbase(utxo.txid, merged.txs, data.coinbase_cache)});
  }
  const bool changed = merged != data.transparent;
  data.transparent = std::move(merged);
  return changed;
}

sapling::SaplingState state_for_pass(const sapling::SaplingState& state,
                                     const std::vector<PendingTx>& pending) {
  const std::uint32_t settled = settled_height(state);
  sapling::SaplingState copy{.birthday = state.birthday,
                             .next_diversifier = state.next_diversifier,
                             .current_diversifier = state.current_diversifier,
                             .tip = state.tip,
                             .history = state.history};
  // A transaction of no height is never taken back either.
  for (const auto& [txid, tx] : state.txs) {
    // An empty height compares less than any number, so such a record is not copied here, nor
    // erased by `merge_scan`.
    if (tx.height > settled) copy.txs.emplace(txid, tx);
  }
  for (const PendingTx& tx : pending) {
    if (const auto found = state.txs.find(tx.txid); found != state.txs.end()) copy.txs.insert(*found);
  }
  copy.note_blocks.insert(state.note_blocks.upper_bound(settled), state.note_blocks.end());
  return copy;
}

bool merge_scan(sapling::SaplingState& state, sapling::SaplingState scanned) {
  // Taken before the history is replaced below, since the new history may begin at another height.
  const std::uint32_t settled = settled_height(state);
  const std::size_t txs_before = state.txs.size();
  const bool moved = !same_block(state.tip, scanned.tip);
  // Erased first, so that a transaction that a fork took back does not linger; those still valid
  // return with `scanned`.
  std::erase_if(state.txs, [&](const auto& entry) { return entry.second.height > settled; });
  for (auto& [txid, tx] : scanned.txs) state.txs.insert_or_assign(txid, std::move(tx));
  state.note_blocks.erase(state.note_blocks.upper_bound(settled), state.note_blocks.end());
  // `merge` skips keys that are already present, which is why the old blocks above the settled
  // height have to go first.
  state.note_blocks.merge(scanned.note_blocks);
  // The diversifiers stay: the copy knows nothing of an address handed out during the pass, and the next
  // payer must not get it again.
  state.birthday = scanned.birthday;
  state.tip = std::move(scanned.tip);
  state.history = std::move(scanned.history);
  return moved || state.txs.size() != txs_before;
}

bool prune_pending(WalletData& data, std::uint32_t node_tip,
                   const std::optional<std::set<std::string>>& mempool) {
  if (!data.sapling || !data.sapling->tip) return false;
  // The lower height counts, as a block is fully known only when both parts have read it: a scan
  // at 1000 and transparent data at 990 give 990.
  const std::uint32_t synced = std::min(data.sapling->tip->height, data.transparent.height);
  const auto settled = [&](const PendingTx& tx) {
    if (is_buried(data.transparent.txs, tx.txid, synced) || is_buried(data.sapling->txs, tx.txid, synced))
      return true;
    // With the node at 1010 and `synced` at 1000, an expiry at 1005 keeps the transaction, because
    // a block not yet read may hold it; an expiry at 1000 lets it go.
    return mempool && !mempool->contains(tx.txid) && tx.expiry_height <= std::min(node_tip, synced);
  };
  return std::erase_if(data.pending, settled) > 0;
}

}  // namespace brimlet::wallet
