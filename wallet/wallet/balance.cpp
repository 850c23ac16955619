/*
 * Sorts coins, notes and pending change into the members of a Balance and adds up the total. The
 * transparent and shielded scans may stand at different heights, so each is asked separately
 * whether it has seen a pending transaction mined. Change counts as pending only until then, or it
 * would be counted twice.
 */
#include "wallet/wallet/balance.h"

#include "wallet/wallet/spendable.h"

namespace brimlet::wallet {
namespace {

// False for an unknown transaction, for one without a height, and for one mined above the given
// height.
bool mined_by(std::uint32_t height, const sapling::TxInfos& txs, const std::string& txid) {
  const auto found = txs.find(txid);
  return found != txs.end() && found->second.height && *found->second.height <= height;
}

bool scan_has_seen(const WalletData& data, const std::string& txid) {
  // Without a tip, 0 stands in, so nothing mined above block 0 counts as seen.
  return data.sapling && mined_by(data.sapling->tip ? data.sapling->tip->height : 0, data.sapling->txs, txid);
}

}  // namespace

Balance balance_of(const WalletData& data, const Era& era, bool allow_unshielded_coinbase) {
  Balance balance{.height = data.transparent.height};

  // Without copying the coins: the program takes a balance after every pass.
  const auto held_back = pending_inputs(data.pending);
  for (const StoredUtxo& utxo : data.transparent.utxos) {
    if (is_held_back(utxo, held_back)) continue;
    // Maturity is judged for the next block, the earliest that could take a spend.
    if (!is_mature(utxo, balance.height + 1)) {
      balance.immature_mined += utxo.satoshis;
    } else if (utxo.coinbase && !allow_unshielded_coinbase) {
      balance.mined_to_shield += utxo.satoshis;
    } else {
      balance.transparent += utxo.satoshis;
    }
  }

  // The reference picks the one member that receives the Sapling value; the other stays 0.
  std::uint64_t& sapling = era.sapling_allowed() ? balance.sapling : balance.sapling_locked;
  sapling += spendable_sapling_value(data);
  balance.orchard += spendable_orchard_value(data);

  // Once its transaction has been seen mined, change is among the coins and notes above.
  for (const PendingTx& tx : data.pending) {
    if (!mined_by(balance.height, data.transparent.txs, tx.txid))
      balance.pending_transparent_change += tx.change;
    if (!scan_has_seen(data, tx.txid)) {
      balance.pending_sapling_change += tx.shielded_change;
      balance.pending_orchard_change += tx.orchard_change;
    }
  }

  balance.total = balance.transparent + balance.immature_mined + balance.mined_to_shield +
                  balance.pending_transparent_change + balance.sapling + balance.pending_sapling_change +
                  balance.orchard + balance.pending_orchard_change;
  return balance;
}

}  // namespace brimlet::wallet
