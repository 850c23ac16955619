#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "wallet/storage/rpc_config.h"
#include "wallet/wallet/preview.h"

namespace brimlet::wallet {

/// Holds nothing of the wallet, so it can be sent while others use that.
struct SignedTransaction {
  std::string txid;
  std::string raw_hex;
  Preview preview;
  std::uint32_t expiry_height = 0;

  /// Broadcasts, and answers the id. Whatever it returns belongs in `Wallet::record_broadcast`.
  Result<std::string> send(const rpc::RpcConfig& node, platform::Clock& clock) const;
};

}  // namespace brimlet::wallet
