#include "wallet/sync/pass.h"

#include <algorithm>

#include "wallet/sync/transparent.h"

namespace brimlet::sync {
namespace {

bool is_mined(const SyncJob::Pending& tx, const SyncOutcome& outcome) {
  if (const auto scanned = outcome.sapling->txs.find(tx.txid); scanned != outcome.sapling->txs.end())
    return scanned->second.height.has_value();
  if (!outcome.transparent) return tx.mined;
  const Result<TransparentFetch>& fetch = *outcome.transparent;
  return fetch && std::ranges::any_of(fetch->infos, [&](const sapling::TxInfo& info) {
           return info.txid == tx.txid && info.height;
         });
}

/// Whether the node stands at the very block where the wallet's transparent records were fetched.
bool at_fetched_tip(const SyncJob& job, const NodeSnapshot& node) {
  return job.transparent_fetched_at && job.transparent_fetched_at->height == node.tip &&
         job.transparent_fetched_at->hash == node.best_block_hash;
}

void rebroadcast(const rpc::Rpc& rpc, std::span<const SyncJob::Pending> pending, const SyncOutcome& outcome) {
  // Short of the tip the wallet cannot tell a dropped transaction from a mined one.
  const std::uint32_t tip = outcome.node->tip;
  if (!outcome.mempool || !outcome.sapling->tip || outcome.sapling->tip->height != tip) return;

  for (const SyncJob::Pending& tx : pending) {
    if (tx.raw_hex.empty() || tip >= tx.expiry_height) continue;
    if (outcome.mempool->contains(tx.txid) || is_mined(tx, outcome)) continue;
    // If this fails, the next pass finds it missing again.
    std::ignore = rpc.send_raw_transaction(tx.raw_hex, tx.txid);
  }
}

/// Most passes find the node at the block that the state has scanned to, and change nothing: the state is
/// first checked in a copy of its points alone. Only a pass that has something to change scans a copy of
/// the whole, which asks the node again.
Result<sapling::ScanOutcome> scan(platform::Shared<sapling::SaplingState>& state, const SyncJob& job,
                                  const rpc::Rpc& rpc, std::uint32_t node_tip,
                                  std::optional<platform::Duration> budget, sapling::ScanAhead* ahead) {
  const auto scan_on = [&](sapling::SaplingState& scanned) {
    return sapling::scan_view(scanned, job.network, job.keys, rpc, node_tip, *job.scan_progress, budget,
                              ahead);
  };
  if (state->tip && state->tip->height == node_tip) {
    sapling::SaplingState points{.birthday = state->birthday, .tip = state->tip, .history = state->history};
    Result<sapling::ScanOutcome> checked = scan_on(points);
    if (points.tip.shares(state->tip) && points.history.size() == state->history.size()) return checked;
  }
  return scan_on(state.edit());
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

  if (!at_fetched_tip(*this, *outcome.node)) outcome.transparent = fetch_transparent(*client, *this, tip);
  outcome.addresses = std::move(addresses);
  outcome.discovery = std::move(discovery);
  if (!pending.empty()) {
    if (const auto txids = client->raw_mempool()) outcome.mempool.emplace(txids->begin(), txids->end());
  }
  outcome.scan = scan(outcome.sapling, *this, *client, tip, scan_budget, scan_ahead);
  rebroadcast(*client, pending, outcome);
  return outcome;
}

}  // namespace brimlet::sync
