// Everything a wallet stores: the body of its file.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "wallet/error.h"
#include "wallet/storage/exchange.h"
#include "wallet/storage/node_utxo.h"
#include "wallet/storage/rpc_config.h"
#include "wallet/storage/scan_state.h"

namespace brimlet::wallet {

struct ImportedKey {
  SecretString secret_hex;
  std::string address;
  std::optional<std::string> label;

  bool operator==(const ImportedKey&) const = default;
};

struct WatchOnlyData {
  SecretString viewing_key;
  std::string encoding;        ///< "ufvk", "uivk" or "sapling-extfvk".
  std::uint64_t imported = 0;  ///< Only carried.

  bool operator==(const WatchOnlyData&) const = default;
};

struct StoredUtxo : rpc::NodeUtxo {
  bool coinbase = false;

  bool operator==(const StoredUtxo&) const = default;
};

struct TransparentState {
  std::uint32_t height = 0;  ///< Up to which the coins and transactions are current.
  std::vector<StoredUtxo> utxos;
  sapling::TxInfos txs;

  bool operator==(const TransparentState&) const = default;
};

/// A signed transaction that is not known to be settled. It holds back the coins and notes that it spends.
struct PendingTx {
  std::string txid;
  std::vector<std::string> inputs;  ///< Each "txid:index".
  std::string to;
  std::uint64_t amount = 0;
  std::uint64_t fee = 0;
  std::uint64_t change = 0;  ///< Transparent change only.
  std::optional<std::string> change_address;
  std::uint32_t expiry_height = 0;
  std::uint64_t created = 0;            ///< In Unix seconds.
  std::vector<std::string> nullifiers;  ///< In hex, Sapling's before Orchard's.
  std::uint64_t shielded_change = 0;    ///< What comes back to the wallet in Sapling.
  std::uint64_t orchard_change = 0;
  std::string raw_hex;  ///< Empty until the outcome of its first broadcast is recorded.

  bool operator==(const PendingTx&) const = default;
};

struct WalletData {
  SecretString seed_phrase;  ///< Empty in a watch-only wallet.
  Network network = Network::Testnet;
  rpc::RpcConfig rpc;
  std::uint32_t next_external = 0;  ///< The next index of the transparent chain for receiving.
  std::uint32_t next_internal = 0;  ///< The same for change.
  std::vector<ImportedKey> imported;
  std::map<std::string, std::string> labels;   ///< By address.
  std::vector<PendingTx> pending;              ///< The oldest first.
  std::map<std::string, bool> coinbase_cache;  ///< By transaction id.
  std::optional<sapling::SaplingState> sapling;
  TransparentState transparent;
  std::optional<WatchOnlyData> watch_only;
  exchange::ExchangeData exchange;

  bool operator==(const WalletData&) const = default;
};

/// The body as compact JSON. Fails, as Internal, only for a cookie path that is not UTF-8. Room is made for
/// `expected_size` bytes at once: a body of hundreds of megabytes that grew by doubling would be copied
/// again and again, and take up to twice its size.
Result<SecretString> serialize_wallet_data(const WalletData& data, std::size_t expected_size = 0);
/// Checks the form only, not what the texts hold. Every fault is CorruptWalletFile.
Result<WalletData> deserialize_wallet_data(ByteView body);

}  // namespace brimlet::wallet
