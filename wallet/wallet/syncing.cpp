/*
 * Runs the wallet's side of following the chain. `begin_sync` packs what a pass needs into a job,
 * the job runs without touching the wallet, and `finish_sync` applies the outcome to whatever
 * state the wallet has by then; `sync` repeats this until the wallet has caught up or stops
 * advancing. Since the wallet can change while a job runs, the outcome is checked against the node
 * settings and the scan epoch before it is used. The shared snapshots handed to jobs are kept
 * between passes and dropped when their source changes.
 */
#include <fmt/core.h>

#include <limits>

#include "wallet/sapling/start_point.h"
#include "wallet/wallet/sync_merge.h"
#include "wallet/wallet/wallet.h"

namespace brimlet::wallet {
namespace {

/// How many addresses beyond the last derived one are watched on each chain.
constexpr std::uint32_t LOOK_AHEAD = 20;
constexpr auto SCAN_BUDGET = std::chrono::seconds(10);
constexpr int MAX_IDLE_PASSES = 3;

Result<void> check_usable(const Result<sync::TransparentFetch>& fetch, std::uint32_t wallet_height) {
  if (!fetch) return fail(fetch.error());
  return sapling::check_node_lag(fetch->height, wallet_height);
}

/// A height counts only if it was seen buried. However far the chain has grown since, a fork may first have
/// moved the transaction to another block.
std::optional<std::uint32_t> final_height(const sapling::TxInfo& tx, std::uint32_t seen_at) {
  // Computed in 64 bits, so that a height near the top of its range does not wrap. A transaction
  // without a height stays without one.
  const bool buried = tx.height && std::uint64_t{*tx.height} + sapling::MAX_REORG_DEPTH < seen_at;
  return buried ? tx.height : std::nullopt;
}

sync::KnownTxs known_txs(const TransparentState& transparent) {
  sync::KnownTxs known;
  for (const auto& [txid, tx] : transparent.txs)
    known.emplace_hint(known.end(), txid, final_height(tx, transparent.height));
  return known;
}

bool is_mined(const sapling::TxInfos& txs, const std::string& txid) {
  const auto record = txs.find(txid);
  return record != txs.end() && record->second.height;
}

/// The block at which the pass fetched the transparent records, once its scan, which asks the node later,
/// has found that same block at the node's tip. Of a node that changed its chain meanwhile, nothing.
std::optional<sync::ChainTip> confirmed_fetch_tip(const sync::SyncOutcome& outcome) {
  // The caller must have made sure that `outcome.node` holds a value; `finish_sync` returns its
  // error before it gets here.
  const std::optional<std::string>& hash = outcome.node->best_block_hash;
  const platform::Shared<sapling::ScanPoint>& scanned = outcome.sapling->tip;
  if (!outcome.transparent || !*outcome.transparent || !hash || !outcome.scan || !*outcome.scan || !scanned)
    return std::nullopt;
  // The hash is compared as well as the height, since two forks have different blocks at the same
  // height.
  if (scanned->height != (*outcome.transparent)->height || scanned->block_hash != *hash) return std::nullopt;
  return sync::ChainTip{scanned->height, *hash};
}

std::vector<std::string> ids_of(const std::vector<PendingTx>& pending) {
  std::vector<std::string> ids;
  ids.reserve(pending.size());
  for (const PendingTx& tx : pending) ids.push_back(tx.txid);
  return ids;
}

}  // namespace

Result<std::vector<sync::DiscoveryAddress>> Wallet::look_ahead() {
  std::vector<sync::DiscoveryAddress> discovery;
  if (data_.watch_only) return discovery;
  std::optional<keys::Seed> root;  // Derived for the first index that is not cached, and kept for the others.
  for (const AddressScope chain : TRANSPARENT_CHAINS) {
    const std::uint32_t first = next_index(chain);
    // Near the top of the range `first + LOOK_AHEAD` would wrap, so that chain is skipped while
    // the other is still watched.
    if (first > std::numeric_limits<std::uint32_t>::max() - LOOK_AHEAD) continue;
    // With 5 as the next index, the indexes 5 to 24 are watched.
    for (std::uint32_t index = first; index < first + LOOK_AHEAD; ++index) {
      std::string address = TRY(address_at(chain, index, root));
      discovery.push_back({static_cast<std::uint8_t>(chain), index, std::move(address)});
    }
  }
  return discovery;
}

Result<sync::SyncJob> Wallet::begin_sync() {
  TRY(data_.rpc.validate());
  auto discovery = TRY(look_ahead());
  // `state_for_pass` keeps the records of pending transactions, so a copy made for another list of
  // them cannot be reused.
  if (std::vector<std::string> pending = ids_of(data_.pending);
      !pass_state_ || pending != pass_state_pending_) {
    pass_state_ = state_for_pass(*data_.sapling, data_.pending);
    pass_state_pending_ = std::move(pending);
  }
  sync::SyncJob job{.rpc = data_.rpc,
                    .network = network(),
                    .check_genesis = !node_checked(),
                    .addresses = key_ring_.addresses(),
                    .discovery = std::move(discovery),
                    .sapling = pass_state_,
                    .keys = keys_,
                    .scan_progress = scan_progress_,
                    .scan_epoch = scan_epoch_};
  // Stays shared between jobs until `finish_sync` sees the transparent records change.
  if (!known_txs_) known_txs_ = known_txs(data_.transparent);
  job.known = known_txs_;
  // An earlier fetch vouches only for the addresses it asked about. A newly derived or imported
  // address makes the lists differ, and the job then names no earlier fetch.
  if (transparent_fetched_ && transparent_fetched_->addresses == job.addresses &&
      transparent_fetched_->discovery == job.discovery)
    job.transparent_fetched_at = transparent_fetched_->tip;
  for (const PendingTx& tx : data_.pending) {
    job.pending.push_back({tx.txid, tx.raw_hex, tx.expiry_height, is_mined(data_.transparent.txs, tx.txid)});
  }
  return job;
}

Result<std::uint32_t> Wallet::derive_used_addresses(const sync::TransparentFetch& fetch) {
  std::uint32_t derived = 0;
  for (const AddressScope chain : TRANSPARENT_CHAINS) {
    for (const auto& [scope, index] : fetch.used) {
      // Fills the gap up to the used index: with 5 next and 7 used, it derives 5, 6 and 7 and
      // counts three. A further entry for 6 then adds nothing.
      for (; AddressScope{scope} == chain && next_index(chain) <= index; ++derived)
        TRY(derive_next_address(chain));
    }
  }
  return derived;
}

Result<SyncReport> Wallet::finish_sync(sync::SyncOutcome outcome) {
  PendingSave save;
  // Kept without returning at once, so that the parts that did succeed are written even when the
  // pass failed. A failed write takes precedence over the report.
  Result<SyncReport> report = finish_sync(std::move(outcome), save);
  TRY(std::move(save).write());
  return report;
}

Result<SyncReport> Wallet::finish_sync(sync::SyncOutcome outcome, PendingSave& save) {
  // Refused before anything is applied, as these results came from a node that the wallet no
  // longer uses.
  if (outcome.rpc != data_.rpc)
    return fail(error::Internal{"the node settings changed during the sync; sync again"});
  node_snapshot_ = TRY(outcome.node);

  SyncReport report{.node_tip = node_snapshot_->tip};
  Result<void> pass;  // Its first failure, which does not keep the other parts from being applied.
  bool found_more_addresses = false;
  bool reached_tip = false;

  // A pass that did not fetch found the node at the block where the records that the wallet holds were.
  std::optional<sync::ChainTip> fetched_at = confirmed_fetch_tip(outcome);
  if (outcome.transparent) {
    // Dropped before the fetch is judged. It is set again below only for a usable fetch whose
    // block the scan has confirmed.
    transparent_fetched_.reset();
    pass = check_usable(*outcome.transparent, data_.transparent.height);
  }
  if (outcome.transparent && pass) {
    const sync::TransparentFetch& fetch = **outcome.transparent;
    // Has to come before the merge, which keeps only coins of keys in the ring and would discard
    // those paid to the new addresses.
    report.new_addresses = TRY(derive_used_addresses(fetch));
    found_more_addresses = !fetch.used.empty();
    if (merge_transparent(data_, key_ring_, fetch)) {
      unsaved_ = true;
      known_txs_.reset();
    }
    if (fetched_at) {
      transparent_fetched_ = {std::move(*fetched_at), std::move(outcome.addresses),
                              std::move(outcome.discovery)};
    }
  }
  // A scan that changed nothing answers the state that it was given.
  if (outcome.scan_epoch == scan_epoch_ && !outcome.sapling.shares(pass_state_)) {
    unsaved_ |= merge_scan(*data_.sapling, std::move(outcome.sapling).take());
    pass_state_.reset();
  }
  // After `reset_scan` an older pass has another epoch: its scan state, its scan error and its
  // claim to have reached the tip are all ignored.
  if (outcome.scan_epoch == scan_epoch_) {
    if (outcome.scan && !*outcome.scan && pass) pass = fail(outcome.scan->error());
    reached_tip = outcome.scan && *outcome.scan && (*outcome.scan)->reached_tip;
  }
  // Runs after both merges, because it judges by the heights that they have just set.
  unsaved_ |= prune_pending(data_, report.node_tip, outcome.mempool);

  // Staged before the pass's failure is returned, so that the caller has the applied parts to
  // write.
  TRY(stage_save_if_changed(save));
  TRY(pass);
  report.scanned = scanned_height();
  report.coins = static_cast<std::uint32_t>(data_.transparent.utxos.size());
  // A used address moves the look-ahead window on, so another pass has to ask about the addresses
  // that have newly come into it.
  report.caught_up = !found_more_addresses && reached_tip && report.scanned == report.node_tip &&
                     data_.transparent.height == report.node_tip;
  return report;
}

Result<SyncReport> Wallet::sync() {
  std::uint32_t new_addresses = 0;
  std::optional<SyncReport> previous;
  // The first pass has no report to be compared with, so giving up takes at least four passes:
  // one, and three more that report the same. Any progress sets the count back to 0.
  for (int idle_passes = 0; idle_passes < MAX_IDLE_PASSES;) {
    SyncReport report = TRY(finish_sync(TRY(begin_sync()).run(SCAN_BUDGET, *clock_)));
    // With the sum in it, two reports differ exactly when the pass between them got somewhere.
    report.new_addresses = new_addresses += report.new_addresses;
    if (report.caught_up) return report;
    idle_passes = report == previous ? idle_passes + 1 : 0;
    previous = report;
  }
  const std::string scanned = previous->scanned ? fmt::format("Some({})", *previous->scanned) : "None";
  return fail(error::Internal{
      fmt::format("sync made no progress (scanned {}, node {}); try again", scanned, previous->node_tip)});
}

Result<void> Wallet::sync_if_needed() {
  if (sync_before_send) TRY(sync());
  return {};
}

Result<void> Wallet::check_send_gate() const {
  return sync::send_gate(network(), data_.rpc.mode, {scanned_height(), data_.transparent.height},
                         node_snapshot_, clock_->unix_now());
}

Result<void> Wallet::catch_up() {
  // The gate reads the node snapshot and the heights that the sync has just renewed, hence the
  // order.
  TRY(sync_if_needed());
  return check_send_gate();
}

Result<std::uint32_t> Wallet::reset_scan(std::optional<std::uint32_t> start) {
  sapling::SaplingState& state = *data_.sapling;
  state.restart_at(start.value_or(state.birthday));
  pass_state_.reset();
  // A pass still running scans on the old state; the new epoch makes `finish_sync` leave its
  // result out.
  ++scan_epoch_;
  scan_progress_->scanned = state.birthday - 1;
  TRY(save());
  return state.birthday;
}

Result<void> Wallet::set_rpc_config(rpc::RpcConfig node) {
  TRY(node.validate());
  if (node != data_.rpc) {
    // Without a snapshot `node_checked` is false, so the next job checks the new node's genesis
    // block.
    node_snapshot_.reset();
    transparent_fetched_.reset();
  }
  data_.rpc = std::move(node);
  return save();
}

}  // namespace brimlet::wallet
