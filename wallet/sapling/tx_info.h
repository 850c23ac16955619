// What the wallet's keys let it see of one transaction.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "wallet/storage/scan_state.h"
#include "wallet/viewkey/viewing_keys.h"
#include "zcash/pools/pools.h"

namespace brimlet::sapling {

/// `txid` is the text of the id of `tx`; `height` and `time` are those of the block that mined it.
TxInfo tx_info_view(Network network, const zcash::Transaction& tx, std::string txid,
                    std::optional<std::uint32_t> height, std::optional<std::int64_t> time,
                    const viewkey::ViewingKeys& keys);

/// For each output that `tx` has in the pool, what it pays, when one of `ovks` is its payer's.
template <class Pool>
std::vector<std::optional<typename Pool::Plaintext>> recover_outputs(
    const zcash::Transaction& tx, std::span<const zcash::OutgoingViewingKey> ovks) {
  std::vector<std::optional<typename Pool::Plaintext>> recovered;
  if (!Pool::bundle(tx)) return recovered;
  for (const auto& output : Pool::outputs(*Pool::bundle(tx))) {
    auto& plaintext = recovered.emplace_back();
    for (auto ovk = ovks.begin(); !plaintext && ovk != ovks.end(); ++ovk)
      plaintext = Pool::recover(*ovk, output);
  }
  return recovered;
}

}  // namespace brimlet::sapling
