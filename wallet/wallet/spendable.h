// Which of the stored coins and notes a new transaction may spend. Lists keep the stored order.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "wallet/storage/wallet_data.h"
#include "wallet/tx/coin.h"

namespace brimlet::wallet {

/// The confirmations that a mined coin needs before it can be spent.
inline constexpr std::uint32_t COINBASE_MATURITY = 100;

/// The outpoints, and the nullifiers, that pending transactions spend.
std::unordered_set<std::string> pending_inputs(const std::vector<PendingTx>& pending);
std::unordered_set<std::string> pending_nullifiers(const std::vector<PendingTx>& pending);

/// Whether the block at `next_block` may spend the coin; only a mined one has to wait.
bool is_mature(const StoredUtxo& utxo, std::uint32_t next_block);

/// Whether one of the pending transactions spends the coin. `held_back` is their `pending_inputs`.
bool is_held_back(const StoredUtxo& utxo, const std::unordered_set<std::string>& held_back);
/// The stored coins that no pending transaction spends, mature or not.
std::vector<StoredUtxo> free_utxos(const WalletData& data);
/// For payments and sweeps.
std::vector<tx::Coin> spendable_coins(const WalletData& data, bool allow_unshielded_coinbase);
/// For shielding, which always takes mature mined coins.
std::vector<tx::Coin> shieldable_coins(const WalletData& data, std::uint32_t next_block);

std::vector<sapling::NoteRec> spendable_sapling_notes(const WalletData& data);
std::vector<orchard_pool::OrchardNoteRec> spendable_orchard_notes(const WalletData& data);
/// The sums of the same.
std::uint64_t spendable_sapling_value(const WalletData& data);
std::uint64_t spendable_orchard_value(const WalletData& data);

}  // namespace brimlet::wallet
