// Finding the wallet's notes. It depends on no earlier block, so it is done for many blocks at once, in
// parallel.
#pragma once

#include <span>
#include <unordered_map>
#include <vector>

#include "wallet/sapling/parsing.h"
#include "wallet/viewkey/viewing_keys.h"
#include "zcash/pools/pools.h"

namespace brimlet::sapling {

template <class Pool>
struct OpenedNote {
  typename Pool::Plaintext plaintext;
  zcash::Scope scope;
};

/// By the address of the output in its block.
template <class Pool>
using OpenedNotes = std::unordered_map<const typename Pool::Output*, OpenedNote<Pool>>;

/// The outputs of some blocks that pay the wallet. Of use as long as those blocks live; a move keeps them.
struct OpenedOutputs {
  OpenedNotes<zcash::Sapling> sapling;
  OpenedNotes<zcash::Orchard> orchard;
};

/// In the order of the chain.
template <class Pool>
std::vector<const typename Pool::Output*> outputs_in(std::span<const ParsedBlock> blocks) {
  std::vector<const typename Pool::Output*> outputs;
  for (const ParsedBlock& block : blocks) {
    for (const zcash::Transaction& tx : block.transactions) {
      if (!Pool::bundle(tx)) continue;
      for (const auto& output : Pool::outputs(*Pool::bundle(tx))) outputs.push_back(&output);
    }
  }
  return outputs;
}

OpenedOutputs trial_decrypt(std::span<const ParsedBlock> blocks, const viewkey::ViewingKeys& keys);

}  // namespace brimlet::sapling
