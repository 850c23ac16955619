/*
 * Builds the open wallet and answers questions from what it holds in memory, without asking the
 * node. Balance and history combine the stored records with the node's last known tip.
 */
#include "wallet/wallet/wallet.h"

#include <algorithm>

#include "wallet/storage/key_ahead.h"

namespace brimlet::wallet {

Wallet::Wallet(WalletData data, Path path, SecretString passphrase, storage::WalletLock lock,
               platform::Clock& clock)
    : data_(std::move(data)),
      path_(std::move(path)),
      passphrase_(std::move(passphrase)),
      key_ahead_(std::make_unique<storage::KeyAhead>(passphrase_)),
      saves_(std::move(lock)),
      clock_(&clock) {
  // The other methods dereference the scan state without testing it.
  if (!data_.sapling) data_.sapling.emplace();
}

// Defaulted here because the header only declares `KeyAhead`, and destroying its `unique_ptr`
// needs the full type.
Wallet::Wallet(Wallet&&) noexcept = default;
Wallet& Wallet::operator=(Wallet&&) noexcept = default;
Wallet::~Wallet() = default;

std::uint32_t Wallet::height() const {
  return node_snapshot_ ? node_snapshot_->tip : data_.transparent.height;
}

std::optional<std::uint32_t> Wallet::scanned_height() const {
  const auto& tip = data_.sapling->tip;
  return tip ? std::optional(tip->height) : std::nullopt;
}

Balance Wallet::local_balance() const { return balance_of(data_, era(), allow_unshielded_coinbase); }

std::vector<HistoryEntry> Wallet::local_history(std::size_t limit) const {
  std::unordered_set<std::string> own(key_ring_.addresses().begin(), key_ring_.addresses().end());
  for (const PendingTx& tx : data_.pending) {
    if (owns_shielded_address(tx.to)) own.insert(tx.to);
  }
  // The larger height is used, since the scan may be ahead of the transparent data.
  return history_of(data_, own, std::max(height(), scanned_height().value_or(0)), limit);
}

}  // namespace brimlet::wallet
