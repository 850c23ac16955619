/*
 * Tries each pool's incoming viewing keys on that pool's outputs across a run of blocks, one batch
 * per pool, and notes which key's scope opened each.
 */
#include "wallet/sapling/trial_decryption.h"

namespace brimlet::sapling {
namespace {

template <class Pool>
OpenedNotes<Pool> open_notes(std::span<const ParsedBlock> blocks, const viewkey::PoolKeys<Pool>& keys) {
  const auto outputs = outputs_in<Pool>(blocks);
  if (keys.absent() || outputs.empty()) return {};
  std::vector<typename Pool::IncomingViewingKey> ivks;
  for (const auto& ivk : keys.ivks()) ivks.push_back(ivk.key);

  OpenedNotes<Pool> opened;
  // `ivks` keeps the order of `keys.ivks()`, so `found.key` picks the right scope there too.
  for (const auto& found : Pool::decrypt(ivks, outputs))
    opened.emplace(outputs[found.output], OpenedNote<Pool>{found, keys.ivks()[found.key].scope});
  return opened;
}

}  // namespace

OpenedOutputs trial_decrypt(std::span<const ParsedBlock> blocks, const viewkey::ViewingKeys& keys) {
  return {.sapling = open_notes(blocks, keys.sapling), .orchard = open_notes(blocks, keys.orchard)};
}

}  // namespace brimlet::sapling
