#pragma once

#include <cstdint>

#include "wallet/storage/wallet_data.h"
#include "wallet/wallet/era.h"

namespace brimlet::wallet {

/// In zats. What a pending transaction spends is in no member; its change is, until the wallet sees it mined.
struct Balance {
  std::uint64_t transparent = 0;
  std::uint64_t immature_mined = 0;
  std::uint64_t mined_to_shield = 0;  ///< Mature, but to be shielded before it is spent.
  std::uint64_t pending_transparent_change = 0;
  std::uint64_t sapling = 0;
  std::uint64_t pending_sapling_change = 0;
  std::uint64_t orchard = 0;
  std::uint64_t pending_orchard_change = 0;
  std::uint64_t sapling_locked = 0;  ///< Left in Sapling when that closed.
  std::uint64_t total = 0;           ///< Without `sapling_locked`.
  std::uint32_t height = 0;          ///< At which the transparent amounts hold.

  bool operator==(const Balance&) const = default;
};

Balance balance_of(const WalletData& data, const Era& era, bool allow_unshielded_coinbase);

}  // namespace brimlet::wallet
