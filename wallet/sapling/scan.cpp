#include "wallet/sapling/scan.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <utility>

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
  std::size_t applied = 0;  ///< How many of the blocks have been applied.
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

/// The highest block that a fetcher has fetched, and whether each block it fetched names the one before.
struct Fetched {
  std::uint32_t height = 0;
  Bytes32 hash{};
  bool linked = true;
};

/// What a fetcher has fetched so far. Its thread writes it around each request, for the pass that goes on
/// with what it fetched.
class FetchLog {
 public:
  explicit FetchLog(std::uint32_t first) { fetched_.height = first - 1; }

  /// Answers the request's number.
  std::uint64_t asking() {
    const std::scoped_lock lock(mutex_);
    return ++asked_;
  }

  /// Also when the request failed, or was never sent.
  void answered(std::uint64_t request, const BlockBatch* batch) {
    const std::scoped_lock lock(mutex_);
    for (const ParsedBlock& block : batch ? std::span(batch->blocks) : std::span<const ParsedBlock>()) {
      // The pass that applies the first block compares its parent with the tip.
      if (fetched_any_) fetched_.linked = fetched_.linked && block.previous_hash == fetched_.hash;
      fetched_any_ = true;
      fetched_.hash = block.hash;
      ++fetched_.height;
    }
    answered_ = request;
    changed_.notify_all();
  }

  /// What has been fetched once every request asked before this call has been answered; nothing once `stop`
  /// is requested.
  std::optional<Fetched> once_asked_are_answered(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    const std::uint64_t asked = asked_;
    if (!changed_.wait(lock, stop, [&] { return answered_ >= asked; })) return std::nullopt;
    return fetched_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::uint64_t asked_ = 0;
  std::uint64_t answered_ = 0;
  bool fetched_any_ = false;
  Fetched fetched_;
};

}  // namespace

/// Fetches and decrypts the blocks of a range on threads of its own, ahead of the thread that applies them.
/// It holds copies of the client and the keys, so that it can outlive the pass that started it.
class ScanPipeline {
 public:
  ScanPipeline(const Pass& pass, std::uint32_t first)
      : rpc_(pass.rpc),
        keys_(pass.keys),
        last_(pass.node_tip),
        resumes_at_(first),
        fetcher_(first, last_),
        log_(first),
        fetched_(BATCHES_FETCHED_AHEAD, [this](const std::stop_token& stop) { return fetch(stop); }),
        decrypted_(GROUPS_DECRYPTED_AHEAD, Decrypter(fetched_, keys_)) {}
  ScanPipeline(const ScanPipeline&) = delete;
  ScanPipeline& operator=(const ScanPipeline&) = delete;
  ~ScanPipeline() = default;

  /// Whether it goes on where `pass` does, with the same node and keys, and ends no higher than its tip. Its
  /// blocks may still be of a branch that the node has left since: see `is_on_the_nodes_chain`.
  bool fits(const Pass& pass, std::uint32_t first) const {
    return resumes_at_ == first && last_ <= pass.node_tip && !failed_ && rpc_.config() == pass.rpc.config() &&
           &rpc_.clock() == &pass.rpc.clock() && keys_ == pass.keys;
  }

  /// Whether the node still holds every fetched block that is yet to be applied. It is asked once, and only
  /// when there are such blocks, for its hash at the height of the highest. Each fetched block names the one
  /// fetched before it (blocks that do not are not used), and a block's hash covers that name, so a node that
  /// holds the highest holds them all; below them, the pass's chain check has found the tip.
  ///
  /// Fetching goes on meanwhile. A request asked before the check began may have been answered from a branch
  /// that the node has left, so the check waits for the answers to all of those and then takes the highest
  /// block. A request asked after that is answered by the node as it stands during this pass, after its chain
  /// check: with the blocks that a fetcher started anew would get, which are of the branch left only if the
  /// node has gone back to it. Should the node fork again, its blocks stop naming those before them, and the
  /// pass ends there as on any fork under it; the next pass's chain check rolls back.
  Result<bool> is_on_the_nodes_chain(const Pass& pass) {
    const std::optional<Fetched> fetched = log_.once_asked_are_answered(pass.rpc.stop_token());
    if (!fetched || !fetched->linked) return false;
    if (fetched->height < resumes_at_) return true;
    return TRY(pass.rpc.block_hash(fetched->height)) == platform::to_reversed_hex(fetched->hash);
  }

  std::uint32_t last() const { return last_; }
  /// Once fetching has failed, what runs ahead is not kept for a later pass, which asks the node again.
  bool failed() const { return failed_; }

  /// The group that holds the next block to apply; nothing at the end, or once `stop` is requested.
  DecryptedGroup* next_group(const std::stop_token& stop) {
    if (!current_ || current_->applied == current_->blocks.size()) current_ = decrypted_.next(stop);
    return current_ ? &*current_ : nullptr;
  }

  /// Where the next pass goes on.
  void resume_at(std::uint32_t height) { resumes_at_ = height; }

 private:
  std::optional<BlockBatch> fetch(const std::stop_token& stop) {
    const std::uint64_t request = log_.asking();
    std::optional<BlockBatch> batch;
    try {
      batch = fetcher_.fetch_blocks(rpc_.stopped_by(stop));
    } catch (...) {
      log_.answered(request, nullptr);  // A pass that waits for it then meets the exception.
      throw;
    }
    if (batch && batch->failure) failed_ = true;
    log_.answered(request, batch ? &*batch : nullptr);
    return batch;
  }

  const rpc::Rpc rpc_;
  const viewkey::ViewingKeys keys_;
  const std::uint32_t last_;
  std::uint32_t resumes_at_;
  std::atomic<bool> failed_ = false;
  BlockFetcher fetcher_;
  FetchLog log_;
  std::optional<DecryptedGroup> current_;
  // Last, so that they are stopped and waited for while what they use still stands.
  platform::Producer<BlockBatch> fetched_;
  platform::Producer<DecryptedGroup> decrypted_;
};

ScanAhead::ScanAhead() = default;
ScanAhead::ScanAhead(ScanAhead&&) noexcept = default;
ScanAhead& ScanAhead::operator=(ScanAhead&&) noexcept = default;
ScanAhead::~ScanAhead() = default;

void ScanAhead::clear() { pipeline_.reset(); }

std::unique_ptr<ScanPipeline> ScanAhead::take() { return std::move(pipeline_); }

void ScanAhead::keep(std::unique_ptr<ScanPipeline> pipeline) { pipeline_ = std::move(pipeline); }

namespace {

enum class Applied {
  All,
  Forked,  ///< The chain has forked since the blocks were fetched; the next pass rolls back.
  Ended,   ///< The pass has used up its budget or been told to stop.
};

/// Applies the group's blocks that are left, in their order.
Result<Applied> apply_blocks(Pass& pass, ScanContext& context, DecryptedGroup& group) {
  while (group.applied < group.blocks.size()) {
    const ParsedBlock& block = group.blocks[group.applied];
    if (platform::to_reversed_hex(block.previous_hash) != context.block_hash) return Applied::Forked;
    pass.outcome.notes_found += TRY(scan_block(context, pass.network, pass.keys, block, group.opened));
    ++group.applied;
    pass.progress.scanned = context.height;
    if (pass.node_tip - context.height <= MAX_REORG_DEPTH) checkpoint(context, pass.state);
    if (pass.should_end()) return Applied::Ended;
  }
  return Applied::All;
}

/// Scans on from the state's tip in three stages that overlap: fetching, trial decryption, and on this thread
/// applying. The last block applied becomes the tip, also when the next one cannot be had. Goes on with
/// `pipeline` where it fits. A pass that ends on its budget answers its pipeline, still running, for the next
/// pass to go on with.
Result<std::unique_ptr<ScanPipeline>> scan_blocks(Pass& pass, std::unique_ptr<ScanPipeline> pipeline) {
  ScanContext context = TRY(ScanContext::resume(*pass.state.tip, pass.keys));
  // Each is dropped before the next starts, which holds what it fetched and decrypted.
  const auto start_anew = [&] {
    pipeline.reset();
    pipeline = std::make_unique<ScanPipeline>(pass, context.height + 1);
  };
  if (!pipeline || !pipeline->fits(pass, context.height + 1) || !TRY(pipeline->is_on_the_nodes_chain(pass)))
    start_anew();

  const std::stop_token& stop = pass.rpc.stop_token();
  std::optional<WalletError> failure;
  Applied applied = Applied::All;
  while (applied == Applied::All && !failure) {
    DecryptedGroup* group = pipeline->next_group(stop);
    if (!group) {
      // One carried over from the pass before may end short of the node's tip.
      if (stop.stop_requested() || pipeline->last() >= pass.node_tip) break;
      start_anew();
      continue;
    }
    applied = TRY(apply_blocks(pass, context, *group));
    if (applied == Applied::All) failure = group->failure;
  }
  if (context.checkpoint_height != context.height) checkpoint(context, pass.state);
  if (failure) return fail(*failure);
  const bool has_more = context.height < pipeline->last() && !pipeline->failed();
  if (applied != Applied::Ended || !has_more || stop.stop_requested()) return nullptr;
  pipeline->resume_at(context.height + 1);
  return pipeline;
}

}  // namespace

Result<ScanOutcome> scan_view(SaplingState& state, Network network, const viewkey::ViewingKeys& keys,
                              const rpc::Rpc& rpc, std::uint32_t node_tip, ScanProgress& progress,
                              std::optional<platform::Duration> budget, ScanAhead* ahead) {
  std::unique_ptr<ScanPipeline> pipeline = ahead ? ahead->take() : nullptr;
  Pass pass{state, network, keys, rpc, node_tip, progress, rpc.clock().now(), budget};
  progress.target = node_tip;

  ScanOutcome& outcome = pass.outcome;
  outcome.rolled_back_from = TRY(find_start_point(state, rpc, node_tip));
  if (state.tip->orchard_tree.empty())
    return fail(error::Internal{"the scan state has no Orchard tree; rescan from the birthday"});
  progress.scanned = state.tip->height;

  if (state.tip->height < node_tip) {
    auto running = TRY(scan_blocks(pass, std::move(pipeline)));
    if (ahead) ahead->keep(std::move(running));
  }
  outcome.scanned_to = state.tip->height;
  outcome.reached_tip = outcome.scanned_to == node_tip;
  return outcome;
}

}  // namespace brimlet::sapling
