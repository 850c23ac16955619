#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "wallet/storage/wallet_data.h"

namespace brimlet::wallet {

/// One transaction as the wallet sees it.
struct HistoryEntry {
  std::optional<std::int64_t> time;  ///< Unix seconds: of its block, or of its signing while it is pending.
  std::optional<std::uint64_t> fee;  ///< Known only when everything it spends was the wallet's.
  std::string txid;
  std::vector<std::string> recipients;  ///< Whom the wallet paid.
  std::vector<std::string> memos;       ///< Of the notes received, change left out.
  std::optional<std::uint32_t> height;  ///< Nothing while it is unconfirmed.
  std::int64_t amount = 0;              ///< Received minus spent, so a payment's includes its fee.
  std::uint32_t confirmations = 0;
  bool coinbase = false;
  bool involves_shielded = false;  ///< The wallet received or spent a note of either pool.
  bool involves_orchard = false;

  bool operator==(const HistoryEntry&) const = default;
};

/// The newest `limit` entries, unconfirmed ones first. `own` holds the wallet's transparent addresses and
/// those of its shielded ones that pending transactions pay; `tip` is the chain's height as far as the wallet
/// knows.
std::vector<HistoryEntry> history_of(const WalletData& data, const std::unordered_set<std::string>& own,
                                     std::uint32_t tip, std::size_t limit);

}  // namespace brimlet::wallet
