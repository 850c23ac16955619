#include "wallet/sync/transparent.h"

#include <fmt/core.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <ranges>
#include <unordered_set>
#include <utility>

#include "platform/codec/hex.h"
#include "wallet/sapling/parsing.h"
#include "wallet/sapling/tx_info.h"

namespace brimlet::sync {
namespace {

using rpc::Json;
using rpc::member;
using Txids = std::vector<std::string>;
using UsedAddresses = decltype(TransparentFetch::used);

constexpr std::uint32_t FIRST_BLOCK = 1;
constexpr int VERBOSE = 1;

/// Most passes find none, so one call asks about all of them before any is asked about alone.
Result<UsedAddresses> used_addresses(const rpc::Rpc& rpc, std::span<const DiscoveryAddress> discovery,
                                     std::uint32_t last_block) {
  std::vector<std::string> addresses;
  for (const DiscoveryAddress& entry : discovery) addresses.push_back(entry.address);
  const Txids any = TRY(rpc.address_txids(addresses, FIRST_BLOCK, last_block));
  if (any.empty()) return {};

  std::vector<rpc::Call> calls;
  calls.reserve(addresses.size());
  for (const std::string& address : addresses)
    calls.push_back(rpc::address_txids_call({&address, 1}, FIRST_BLOCK, last_block));
  auto answers = TRY(rpc.batch(calls));

  UsedAddresses used;
  for (std::size_t i = 0; i < discovery.size(); ++i) {
    const Json txids = TRY(std::move(answers[i]));
    if (txids.is_array() && !txids.empty()) used.emplace_back(discovery[i].scope, discovery[i].index);
  }
  return used;
}

/// A block that arrives between the two calls brings coins whose transactions were not listed.
void add_txids_of_coins(TransparentFetch& fetch) {
  std::unordered_set<std::string> listed(fetch.txids.begin(), fetch.txids.end());
  for (const rpc::NodeUtxo& coin : fetch.utxos)
    if (listed.insert(coin.txid).second) fetch.txids.push_back(coin.txid);
}

/// Those that the wallet does not hold, or holds at a height that a fork could still change.
Txids txids_to_fetch(const SyncJob& job, Txids txids, std::uint32_t tip) {
  if (job.known) {
    std::erase_if(txids, [&](const std::string& txid) {
      const auto known = job.known->find(txid);
      return known != job.known->end() && known->second &&
             std::uint64_t{*known->second} + sapling::MAX_REORG_DEPTH < tip;
    });
  }
  std::ranges::sort(txids);
  return txids;
}

/// A request at a time, so that the verbose answers of a long history are never all in memory.
Result<std::vector<sapling::TxInfo>> fetch_infos(const rpc::Rpc& rpc, const SyncJob& job,
                                                 std::span<const std::string> txids) {
  std::vector<sapling::TxInfo> infos;
  while (infos.size() < txids.size()) {
    std::vector<rpc::Call> calls;
    for (const std::string& txid : txids.subspan(infos.size()) | std::views::take(rpc::MAX_BATCH_CALLS))
      calls.emplace_back("getrawtransaction", Json::array({txid, VERBOSE}));
    auto answers = TRY(rpc.batch(calls));

    for (Result<Json>& answer : answers) {
      const Json verbose = TRY(std::move(answer));
      auto info = tx_info_from_verbose_view(job.network, verbose, job.keys);
      if (!info)
        return fail(
            error::Internal{fmt::format("transaction {}: {}", txids[infos.size()], info.error().fmt())});
      infos.push_back(std::move(*info));
    }
  }
  return infos;
}

}  // namespace

Result<TransparentFetch> fetch_transparent(const rpc::Rpc& rpc, const SyncJob& job, std::uint32_t tip) {
  const std::uint32_t last_block = std::max(tip, FIRST_BLOCK);
  TransparentFetch fetch{.height = tip};
  fetch.used = TRY(used_addresses(rpc, job.discovery, last_block));
  fetch.txids = TRY(rpc.address_txids(job.addresses, FIRST_BLOCK, last_block));
  fetch.utxos = TRY(rpc.address_utxos(job.addresses));
  add_txids_of_coins(fetch);
  fetch.infos = TRY(fetch_infos(rpc, job, txids_to_fetch(job, fetch.txids, tip)));
  return fetch;
}

Result<sapling::TxInfo> tx_info_from_verbose_view(Network network, const Json& verbose,
                                                  const viewkey::ViewingKeys& keys) {
  const auto hex = rpc::as_text(member(verbose, "hex"));
  const Bytes bytes =
      TRY_OR(hex ? platform::from_hex(*hex) : std::nullopt, error::Internal{"getrawtransaction without hex"});
  const zcash::Transaction tx = TRY(sapling::parse_transaction(bytes));

  // A transaction that is not in the best chain has the height 0 or -1.
  auto height = rpc::as_u32(member(verbose, "height"));
  if (height == 0U) height.reset();
  const auto time = rpc::as_i64(member(verbose, verbose.contains("blocktime") ? "blocktime" : "time"));
  return sapling::tx_info_view(network, tx, zcash::id_of(tx).fmt(), height, time, keys);
}

}  // namespace brimlet::sync
