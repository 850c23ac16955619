#include "wallet/wallet/sync_merge.h"

#include <algorithm>
#include <unordered_set>

#include "platform/codec/hex.h"

namespace brimlet::wallet {
namespace {

sapling::TxInfos merged_records(sapling::TxInfos txs, const sync::TransparentFetch& fetch) {
  for (const sapling::TxInfo& info : fetch.infos) txs.insert_or_assign(info.txid, info);
  const std::unordered_set<std::string_view> listed(fetch.txids.begin(), fetch.txids.end());
  std::erase_if(txs, [&](const auto& record) { return !listed.contains(record.first); });
  return txs;
}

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

bool is_buried(const sapling::TxInfos& txs, const std::string& txid, std::uint32_t synced) {
  const auto record = txs.find(txid);
  return record != txs.end() && record->second.height &&
         std::uint64_t{*record->second.height} + sapling::MAX_REORG_DEPTH <= synced;
}

}  // namespace

bool merge_transparent(WalletData& data, const KeyRing& keys, const sync::TransparentFetch& fetch) {
  TransparentState merged{.height = fetch.height, .txs = merged_records(data.transparent.txs, fetch)};
  for (const rpc::NodeUtxo& utxo : fetch.utxos) {
    if (utxo.height <= fetch.height && pays_own_key(utxo, keys))
      merged.utxos.push_back({utxo, is_coinbase(utxo.txid, merged.txs, data.coinbase_cache)});
  }
  const bool changed = merged != data.transparent;
  data.transparent = std::move(merged);
  return changed;
}

bool merge_scan(sapling::SaplingState& state, sapling::SaplingState scanned) {
  const bool changed = !same_block(state.tip, scanned.tip) || state.txs.size() != scanned.txs.size();
  // The copy knows nothing of an address handed out during the pass, and the next payer must not get it
  // again.
  scanned.current_diversifier = state.current_diversifier;
  scanned.next_diversifier = state.next_diversifier;
  state = std::move(scanned);
  return changed;
}

bool prune_pending(WalletData& data, std::uint32_t node_tip,
                   const std::optional<std::set<std::string>>& mempool) {
  if (!data.sapling || !data.sapling->tip) return false;
  const std::uint32_t synced = std::min(data.sapling->tip->height, data.transparent.height);
  const auto settled = [&](const PendingTx& tx) {
    if (is_buried(data.transparent.txs, tx.txid, synced) || is_buried(data.sapling->txs, tx.txid, synced))
      return true;
    return mempool && !mempool->contains(tx.txid) && tx.expiry_height <= std::min(node_tip, synced);
  };
  return std::erase_if(data.pending, settled) > 0;
}

}  // namespace brimlet::wallet
