// Blocks and transactions of this coin, from the bytes that a node sends.
#pragma once

#include "wallet/error.h"
#include "zcash/block.h"

namespace brimlet::sapling {

using ParsedBlock = zcash::Block;

/// Leaves the ids of version 5 transactions to `zcash::id_of`: a scan needs only those that concern the
/// wallet.
Result<ParsedBlock> parse_block(ByteView bytes);

/// Ignores bytes after the transaction.
Result<zcash::Transaction> parse_transaction(ByteView bytes);

}  // namespace brimlet::sapling
