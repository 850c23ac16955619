/*
 * Carries a scan from one checkpoint to the next. `resume` rebuilds both pools from a stored
 * point, `scan_block` applies one block and gathers what it finds in the context, and `checkpoint`
 * moves those finds into the stored state together with the new tip.
 */
#include "wallet/sapling/context.h"

#include <utility>

#include "platform/codec/hex.h"
#include "wallet/sapling/scan.h"
#include "wallet/sapling/tx_info.h"

namespace brimlet::sapling {
namespace {

// The tip is not counted. Were the depth 100, a tip at 500 with a checkpoint at each height would
// keep the points from 399 to 499.
constexpr std::size_t HISTORY_POINTS = MAX_REORG_DEPTH + 1;

std::size_t note_count(const ScanContext& context) {
  return context.sapling.note_count() + context.orchard.note_count();
}

// An entry that `to` already has under the same key is replaced; `merge` would keep the old one.
template <class Map>
void move_entries(Map& from, Map& to) {
  for (auto& [key, value] : from) to.insert_or_assign(key, std::move(value));
  from.clear();
}

}  // namespace

Result<ScanContext> ScanContext::resume(const ScanPoint& tip, const viewkey::ViewingKeys& keys) {
  auto sapling = TRY(PoolScan<zcash::Sapling>::resume(tip.tree, tip.notes, keys.sapling));
  auto orchard = TRY(PoolScan<zcash::Orchard>::resume(tip.orchard_tree, tip.orchard_notes, keys.orchard));
  return ScanContext{.sapling = std::move(sapling),
                     .orchard = std::move(orchard),
                     .height = tip.height,
                     .block_hash = tip.block_hash,
                     .checkpoint_height = tip.height};
}

Result<std::uint32_t> scan_block(ScanContext& context, Network network, const viewkey::ViewingKeys& keys,
                                 const ParsedBlock& block, const OpenedOutputs& opened, IdOf id_of) {
  // The height is counted, not read from the block, so the caller must first have matched the
  // block's parent with `block_hash`.
  const std::uint32_t height = context.height + 1;
  const std::size_t notes_before = note_count(context);
  for (const zcash::Transaction& tx : block.transactions) {
    LazyTxId txid(tx, id_of);
    // Both pools are applied before the results are combined: joining the calls with `||` could
    // skip the Sapling one and leave its tree short of this transaction's outputs.
    const bool in_orchard = TRY(context.orchard.apply(tx, txid, height, opened.orchard));
    const bool in_sapling = TRY(context.sapling.apply(tx, txid, height, opened.sapling));
    if (in_orchard || in_sapling)
      context.found_txs[txid.text()] = tx_info_view(network, tx, txid.text(), height, block.time, keys);
  }
  context.height = height;
  context.block_hash = platform::to_reversed_hex(block.hash);

  // Spent notes stay in their pool, so the difference counts new notes only.
  const auto new_notes = static_cast<std::uint32_t>(note_count(context) - notes_before);
  if (new_notes > 0) context.found_note_blocks[height] = context.block_hash;
  return new_notes;
}

void checkpoint(ScanContext& context, SaplingState& state) {
  ScanPoint point{.height = context.height,
                  .block_hash = context.block_hash,
                  .tree = context.sapling.tree_hex(),
                  .notes = context.sapling.refreshed_notes(),
                  .orchard_tree = context.orchard.tree_hex(),
                  .orchard_notes = context.orchard.refreshed_notes()};
  if (auto previous = std::exchange(state.tip, std::move(point)))
    state.history.push_back(std::move(previous));
  while (state.history.size() > HISTORY_POINTS) state.history.pop_front();

  move_entries(context.found_txs, state.txs);
  move_entries(context.found_note_blocks, state.note_blocks);
  context.checkpoint_height = context.height;
}

}  // namespace brimlet::sapling
