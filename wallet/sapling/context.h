// The working state of a scan: applying a block to it, and writing it back as a checkpoint.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "wallet/sapling/pool_scan.h"
#include "wallet/storage/scan_state.h"

namespace brimlet::sapling {

struct ScanContext {
  /// Goes on from `tip`.
  static Result<ScanContext> resume(const ScanPoint& tip, const viewkey::ViewingKeys& keys);

  PoolScan<zcash::Sapling> sapling;
  PoolScan<zcash::Orchard> orchard;
  /// The last block that was applied whole.
  std::uint32_t height = 0;
  std::string block_hash;
  std::uint32_t checkpoint_height = 0;
  /// What was found since that checkpoint.
  TxInfos found_txs;
  std::map<std::uint32_t, std::string> found_note_blocks;
};

/// Applies the next block, whose outputs to the wallet are among `opened`, and counts the new notes. After a
/// failure the context holds a part of the block and must be dropped. `id_of` is asked at most once for each
/// transaction, and only for one that concerns the wallet.
Result<std::uint32_t> scan_block(ScanContext& context, Network network, const viewkey::ViewingKeys& keys,
                                 const ParsedBlock& block, const OpenedOutputs& opened,
                                 IdOf id_of = zcash::id_of);

/// Makes the context the tip of `state`; the tip before it goes into the history.
void checkpoint(ScanContext& context, SaplingState& state);

}  // namespace brimlet::sapling
