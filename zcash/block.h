#pragma once

#include <vector>

#include "zcash/transaction.h"

namespace zcash {

/// Hashes are in wire order; `platform::to_reversed_hex` gives the form that nodes show.
struct Block {
  Bytes32 hash{};
  Bytes32 previous_hash{};
  std::uint32_t time = 0;
  std::vector<Transaction> transactions;
};

/// Reads a raw block without checking its proof of work or its Merkle root. Fails with "short block",
/// "tx parse: {}" or "trailing bytes in block".
Result<Block> parse_block(ByteView bytes, BranchIds known_branches, TxIds ids = TxIds::Computed);

}  // namespace zcash
