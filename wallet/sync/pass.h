// The middle step of a sync pass: all the work with the node, on a snapshot and without the wallet's lock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/shared.h"
#include "wallet/sapling/scan.h"
#include "wallet/sync/node_check.h"

namespace brimlet::sync {

/// A transparent address that the wallet has not handed out yet, but another copy of it may have.
struct DiscoveryAddress {
  std::uint8_t scope = 0;  ///< 0 external, 1 internal.
  std::uint32_t index = 0;
  std::string address;

  bool operator==(const DiscoveryAddress&) const = default;
};

/// A block of the node's chain.
struct ChainTip {
  std::uint32_t height = 0;
  std::string hash;

  bool operator==(const ChainTip&) const = default;
};

/// The transparent transactions that the wallet holds, with the heights of those that it has seen buried.
using KnownTxs = std::map<std::string, std::optional<std::uint32_t>>;

/// What the node's address index knows of the wallet.
struct TransparentFetch {
  /// The scope and index of each look-ahead address that has a transaction.
  std::vector<std::pair<std::uint8_t, std::uint32_t>> used;
  /// Every transaction of the wallet's addresses.
  std::vector<std::string> txids;
  std::vector<rpc::NodeUtxo> utxos;
  /// Those of `txids` that are new, or not buried deep enough to be final.
  std::vector<sapling::TxInfo> infos;
  /// The node's tip.
  std::uint32_t height = 0;
};

/// Everything that a pass learned. When `node` is a failure, the pass went no further.
struct SyncOutcome {
  rpc::RpcConfig rpc;  ///< The job's.
  Result<NodeSnapshot> node;
  /// Nothing also when the node's tip was the job's `transparent_fetched_at`: then it was not asked again.
  std::optional<Result<TransparentFetch>> transparent;
  /// Only when the job had pending transactions and the node answered.
  std::optional<std::set<std::string>> mempool;
  /// The job's state as the scan left it, also when the scan failed: the job's very own when the scan
  /// changed nothing.
  platform::Shared<sapling::SaplingState> sapling;
  std::optional<Result<sapling::ScanOutcome>> scan;
  std::uint64_t scan_epoch = 0;  ///< The job's.
  /// The job's, which the transparent records are of.
  std::vector<std::string> addresses;
  std::vector<DiscoveryAddress> discovery;
};

/// A snapshot of the wallet. It owns all its members but the progress, which it shares.
struct SyncJob {
  /// A transaction that was sent and is not yet final.
  struct Pending {
    std::string txid;
    std::string raw_hex;  ///< Empty when it was not kept.
    std::uint32_t expiry_height = 0;
    bool mined = false;  ///< By the wallet's transparent records, which a pass that does not fetch them uses.
  };

  rpc::RpcConfig rpc;
  Network network = Network::Testnet;
  bool check_genesis = true;
  std::vector<std::string> addresses;
  std::vector<DiscoveryAddress> discovery;
  /// Shared with the wallet, which makes it anew only when its transparent records change. Empty is none.
  platform::Shared<KnownTxs> known;
  /// Where the node's chain stood when the wallet fetched the transparent records that it holds, when it
  /// watches the same addresses as then. At that same block an honest node answers as it did, so the pass
  /// does not ask again; at any other, or another block at that height, it asks as ever.
  std::optional<ChainTip> transparent_fetched_at;
  std::vector<Pending> pending;
  /// May be shared with the wallet: a pass that changes it scans a copy of its own.
  platform::Shared<sapling::SaplingState> sapling = sapling::SaplingState{};
  viewkey::ViewingKeys keys;
  std::shared_ptr<sapling::ScanProgress> scan_progress;  ///< Never null.
  std::uint64_t scan_epoch = 0;

  /// Checks the node, fetches the transparent history and the mempool, scans blocks for at most about
  /// `scan_budget`, and sends again what has dropped out of the node. Every failure is inside the outcome.
  /// When `stop` is requested it returns promptly, with what it has, even from a request or a back-off.
  /// A panic on one of the scan's threads, or a failure to start one, is thrown on the caller's. With
  /// `scan_ahead`, the scan goes on with what the pass before left running there, and leaves its own.
  SyncOutcome run(std::optional<platform::Duration> scan_budget, platform::Clock& clock,
                  const std::stop_token& stop = {}, sapling::ScanAhead* scan_ahead = nullptr) &&;
};

}  // namespace brimlet::sync
