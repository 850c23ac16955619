#include "zcash/block.h"

#include "platform/crypto/hash.h"

namespace zcash {
namespace {

/// The count comes from outside, so it decides on no more room than this.
constexpr std::uint64_t MAX_RESERVED_TRANSACTIONS = 10'000;
/// Ten bytes can be a transaction that takes forty times as much memory. No more of those fit into the
/// protocol's largest block, and of valid ones far fewer.
constexpr std::uint64_t MAX_TRANSACTIONS = 200'000;

Result<Block> read_header(ByteReader& reader) {
  const ByteView start = reader.rest();
  Block block;
  std::uint32_t version = 0;
  std::uint32_t bits = 0;
  Bytes32 merkle_root;
  Bytes32 commitments;
  Bytes32 nonce;
  TRY(reader.read_into(version, block.previous_hash, merkle_root, commitments, block.time, bits, nonce));
  const std::uint64_t solution_size = TRY(reader.lenient_compact_size());
  TRY(reader.take(solution_size));
  block.hash = platform::double_sha256(reader.read_since(start));
  return block;
}

}  // namespace

Result<Block> parse_block(ByteView bytes, BranchIds known_branches, TxIds ids) {
  ByteReader reader(bytes);
  Block block = TRY_OR(read_header(reader), Error{"short block"});
  const std::uint64_t count = TRY_OR(reader.lenient_compact_size(), Error{"short block"});
  block.transactions.reserve(std::min(count, MAX_RESERVED_TRANSACTIONS));
  for (std::uint64_t i = 0; i < count; ++i) {
    if (i == MAX_TRANSACTIONS) return fail(Error{"tx parse: too many transactions"});
    auto tx = read_transaction(reader, known_branches, ids);
    if (!tx) return fail(Error{"tx parse: " + tx.error().message});
    block.transactions.push_back(std::move(*tx));
  }
  if (!reader.at_end()) return fail(Error{"trailing bytes in block"});
  return block;
}

}  // namespace zcash
