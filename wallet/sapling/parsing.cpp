/*
 * Runs the zcash readers with this coin's branch ids and turns their errors into the wallet's
 * internal error.
 */
#include "wallet/sapling/parsing.h"

#include "wallet/protocol/branch.h"

namespace brimlet::sapling {

Result<ParsedBlock> parse_block(ByteView bytes) {
  auto block = zcash::parse_block(bytes, BRANCH_IDS, zcash::TxIds::WhenAsked);
  if (!block) return fail(error::Internal{block.error().message});
  // Moved out of the result, since returning `*block` would copy its transactions.
  return std::move(*block);
}

Result<zcash::Transaction> parse_transaction(ByteView bytes) {
  zcash::ByteReader reader(bytes);
  auto tx = zcash::read_transaction(reader, BRANCH_IDS);
  if (!tx) return fail(error::Internal{"tx parse: " + tx.error().message});
  return std::move(*tx);
}

}  // namespace brimlet::sapling
