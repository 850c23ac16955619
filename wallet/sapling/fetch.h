#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "wallet/rpc/client.h"
#include "wallet/sapling/parsing.h"

namespace brimlet::sapling {

/// Blocks at consecutive heights, with only those transactions that have a shielded part.
struct BlockBatch {
  std::vector<ParsedBlock> blocks;
  /// Why the block after the last of `blocks` could not be had.
  std::optional<WalletError> failure;
};

/// Reads a range of the chain, a batch at a time.
class BlockFetcher {
 public:
  BlockFetcher(std::uint32_t first_height, std::uint32_t last_height)
      : next_(first_height), last_(last_height) {}

  /// The next batch; nothing after the last, or after one that failed.
  std::optional<BlockBatch> fetch_blocks(const rpc::Rpc& rpc);

 private:
  std::uint64_t next_;  ///< Wide enough to step past the highest height.
  std::uint64_t last_;
};

}  // namespace brimlet::sapling
