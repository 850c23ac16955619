/*
 * Downloads raw blocks in batches and parses them down to their shielded transactions. Each call
 * of `fetch_blocks` takes the next stretch of heights. `add_blocks` fills the caller's list in
 * place, so that blocks parsed before a failure are returned along with it.
 */
#include "wallet/sapling/fetch.h"

#include <fmt/core.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/codec/hex.h"

namespace brimlet::sapling {
namespace {

constexpr std::uint64_t BLOCKS_IN_BATCH = 20;

rpc::Call getblock_request(std::uint64_t height) {
  constexpr int RAW_HEX = 0;
  return {"getblock", rpc::Json::array({std::to_string(height), RAW_HEX})};
}

Result<std::vector<Bytes>> download(const rpc::Rpc& rpc, std::uint64_t first, std::uint64_t last) {
  std::vector<rpc::Call> calls;
  for (std::uint64_t height = first; height <= last; ++height) calls.push_back(getblock_request(height));
  auto answers = TRY(rpc.batch(calls, rpc::HexResults::AsBytes));

  std::vector<Bytes> blocks;
  for (Result<rpc::Json>& answer : answers) {
    // One failed answer fails the whole download, and the blocks taken before it are dropped.
    rpc::Json block = TRY(std::move(answer));
    if (block.is_binary()) {
      blocks.push_back(std::move(block.get_binary()));
      continue;
    }
    // Each earlier answer has added one block, so the sum is this block's height: with `first` 100
    // and three blocks done, the error names 103.
    Bytes bytes = TRY_OR(platform::from_hex(rpc::as_text(block).value_or("")),
                         error::Internal{fmt::format("getblock {}: bad hex", first + blocks.size())});
    blocks.push_back(std::move(bytes));
  }
  return blocks;
}

/// The scan has no use for the other transactions, which would only fill memory while the block waits.
ParsedBlock shielded_part(ParsedBlock block) {
  std::erase_if(block.transactions, [](const zcash::Transaction& tx) { return !tx.sapling && !tx.orchard; });
  // Erasing leaves the capacity as it was; this asks for the memory back.
  block.transactions.shrink_to_fit();
  return block;
}

/// The blocks before one that cannot be parsed are still added.
Result<void> add_blocks(const rpc::Rpc& rpc, std::uint64_t first, std::uint64_t last,
                        std::vector<ParsedBlock>& blocks) {
  const std::vector<Bytes> raw_blocks = TRY(download(rpc, first, last));
  for (const Bytes& raw : raw_blocks) blocks.push_back(TRY(parse_block(raw).map(shielded_part)));
  return {};
}

}  // namespace

std::optional<BlockBatch> BlockFetcher::fetch_blocks(const rpc::Rpc& rpc) {
  if (next_ > last_) return std::nullopt;
  // Both ends are included: from 100 the batch ends at 119, or at 110 if that is the last height.
  const std::uint64_t batch_last = std::min(last_, next_ + BLOCKS_IN_BATCH - 1);
  BlockBatch batch;
  if (const auto added = add_blocks(rpc, next_, batch_last, batch.blocks); !added)
    batch.failure = added.error();
  // After a failure this steps past `last_`, so the next call returns nothing.
  next_ = (batch.failure ? last_ : batch_last) + 1;
  return batch;
}

}  // namespace brimlet::sapling
