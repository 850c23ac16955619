#include "wallet/sync/pass.h"

#include <algorithm>

#include "wallet/sync/transparent.h"

namespace brimlet::sync {
namespace {

bool is_mined(const std::string& txid, const SyncOutcome& outcome) {
  if (const auto scanned = outcome.sapling.txs.find(txid); scanned != outcome.sapling.txs.end())
    return scanned->second.height.has_value();
  const Result<TransparentFetch>& fetch = *outcome.transparent;
  return fetch && std::ranges::any_of(fetch->infos, [&](const sapling::TxInfo& info) {
           return info.txid == txid && info.height;
         });
}

void rebroadcast(const rpc::Rpc& rpc, std::span<const SyncJob::Pending> pending, const SyncOutcome& outcome) {
  // Short of the tip the wallet cannot tell a dropped transaction from a mined one.
  const std::uint32_t tip = outcome.node->tip;
  if (!outcome.mempool || !outcome.sapling.tip || outcome.sapling.tip->height != tip) return;

  for (const auto& [txid, raw_hex, expiry_height] : pending) {
    if (raw_hex.empty() || tip >= expiry_height) continue;
    if (outcome.mempool->contains(txid) || is_mined(txid, outcome)) continue;
    // If this fails, the next pass finds it missing again.
    std::ignore = rpc.send_raw_transaction(raw_hex, txid);
  }
}

}  // namespace

SyncOutcome SyncJob::run(std::optional<platform::Duration> scan_budget, platform::Clock& clock,
                         const std::stop_token& stop, sapling::ScanAhead* scan_ahead) && {
  const Result<rpc::Rpc> client = rpc::Rpc::create(rpc, clock, stop);
  SyncOutcome outcome{
      .rpc = rpc,
      .node = client ? check_node_chain(*client, network, check_genesis) : fail(client.error()),
      .sapling = std::move(sapling),
      .scan_epoch = scan_epoch};
  if (!outcome.node) return outcome;
  const std::uint32_t tip = outcome.node->tip;

  outcome.transparent = fetch_transparent(*client, *this, tip);
  if (!pending.empty()) {
    if (const auto txids = client->raw_mempool()) outcome.mempool.emplace(txids->begin(), txids->end());
  }
  outcome.scan = sapling::scan_view(outcome.sapling, network, keys, *client, tip, *scan_progress, scan_budget,
                                    scan_ahead);
  rebroadcast(*client, pending, outcome);
  return outcome;
}

}  // namespace brimlet::sync
