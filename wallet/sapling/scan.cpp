#include "wallet/sapling/scan.h"

#include "platform/codec/hex.h"
#include "platform/producer.h"
#include "wallet/sapling/context.h"
#include "wallet/sapling/fetch.h"
#include "wallet/sapling/start_point.h"

namespace brimlet::sapling {
namespace {

constexpr std::size_t BATCHES_FETCHED_AHEAD = 3;
/// Keeps the thread pool busy while the scanning thread hashes the trees, also through the stretches in which
/// hashing is the slower of the two.
constexpr std::size_t GROUPS_DECRYPTED_AHEAD = 3;
/// Enough to fill the thread pool. Twenty full blocks in one group would use up a pass's budget before the
/// first of them was applied, and hold up a stop as long.
constexpr std::size_t OUTPUTS_IN_GROUP = 400;

/// Blocks that were decrypted together.
struct DecryptedGroup : BlockBatch {
  OpenedOutputs opened;
};

/// Takes blocks off the front of `batch` until they have enough outputs. Its failure goes with the last.
BlockBatch take_group(BlockBatch& batch) {
  BlockBatch group;
  auto next = batch.blocks.begin();
  for (std::size_t outputs = 0; next != batch.blocks.end() && outputs < OUTPUTS_IN_GROUP; ++next) {
    const std::span block(&group.blocks.emplace_back(std::move(*next)), 1);
    outputs += outputs_in<zcash::Sapling>(block).size() + outputs_in<zcash::Orchard>(block).size();
  }
  batch.blocks.erase(batch.blocks.begin(), next);
  if (batch.blocks.empty()) group.failure = std::move(batch.failure);
  return group;
}

/// Decrypts the fetched blocks, a group at a time.
class Decrypter {
 public:
  Decrypter(platform::Producer<BlockBatch>& fetched, const viewkey::ViewingKeys& keys)
      : fetched_(fetched), keys_(keys) {}

  std::optional<DecryptedGroup> operator()(const std::stop_token& stop) {
    if (!batch_ || batch_->blocks.empty()) batch_ = fetched_.next(stop);
    if (!batch_) return std::nullopt;
    BlockBatch group = take_group(*batch_);
    OpenedOutputs opened = trial_decrypt(group.blocks, keys_);
    return DecryptedGroup{std::move(group), std::move(opened)};
  }

 private:
  platform::Producer<BlockBatch>& fetched_;
  const viewkey::ViewingKeys& keys_;
  std::optional<BlockBatch> batch_;  ///< What is left of the last one fetched.
};

/// What one pass works with.
struct Pass {
  SaplingState& state;
  Network network;
  const viewkey::ViewingKeys& keys;
  const rpc::Rpc& rpc;
  std::uint32_t node_tip;
  ScanProgress& progress;
  platform::Instant started;
  std::optional<platform::Duration> budget;
  ScanOutcome outcome;

  bool should_end() const {
    return rpc.stop_token().stop_requested() || (budget && rpc.clock().now() - started >= *budget);
  }
};

/// Applies blocks in their order, and says whether the pass goes on after them.
Result<bool> apply_blocks(Pass& pass, ScanContext& context, const DecryptedGroup& group) {
  for (const ParsedBlock& block : group.blocks) {
    // The chain has forked since the pass began; the next pass rolls back.
    if (platform::to_reversed_hex(block.previous_hash) != context.block_hash) return false;
    pass.outcome.notes_found += TRY(scan_block(context, pass.network, pass.keys, block, group.opened));
    pass.progress.scanned = context.height;
    if (pass.node_tip - context.height <= MAX_REORG_DEPTH) checkpoint(context, pass.state);
    if (pass.should_end()) return false;
  }
  return true;
}

/// Scans on from the state's tip in three stages that overlap: fetching, trial decryption, and on this thread
/// applying. The last block applied becomes the tip, also when the next one cannot be had.
Result<void> scan_blocks(Pass& pass) {
  ScanContext context = TRY(ScanContext::resume(*pass.state.tip, pass.keys));
  BlockFetcher fetcher(context.height + 1, pass.node_tip);
  platform::Producer<BlockBatch> fetched(BATCHES_FETCHED_AHEAD, [&](const std::stop_token& stop) {
    return fetcher.fetch_blocks(pass.rpc.stopped_by(stop));
  });
  platform::Producer<DecryptedGroup> decrypted(GROUPS_DECRYPTED_AHEAD, Decrypter(fetched, pass.keys));

  std::optional<WalletError> failure;
  while (const auto group = decrypted.next(pass.rpc.stop_token())) {
    if (!TRY(apply_blocks(pass, context, *group))) break;
    failure = group->failure;
  }
  if (context.checkpoint_height != context.height) checkpoint(context, pass.state);
  if (failure) return fail(*failure);
  return {};
}

}  // namespace

Result<ScanOutcome> scan_view(SaplingState& state, Network network, const viewkey::ViewingKeys& keys,
                              const rpc::Rpc& rpc, std::uint32_t node_tip, ScanProgress& progress,
                              std::optional<platform::Duration> budget) {
  Pass pass{state, network, keys, rpc, node_tip, progress, rpc.clock().now(), budget};
  progress.target = node_tip;

  ScanOutcome& outcome = pass.outcome;
  outcome.rolled_back_from = TRY(find_start_point(state, rpc, node_tip));
  if (state.tip->orchard_tree.empty())
    return fail(error::Internal{"the scan state has no Orchard tree; rescan from the birthday"});
  progress.scanned = state.tip->height;

  if (state.tip->height < node_tip) TRY(scan_blocks(pass));
  outcome.scanned_to = state.tip->height;
  outcome.reached_tip = outcome.scanned_to == node_tip;
  return outcome;
}

}  // namespace brimlet::sapling
