#include "wallet/sapling/start_point.h"

#include <fmt/core.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/codec/hex.h"

namespace brimlet::sapling {
namespace {

using rpc::as_text;
using rpc::member;
using zcash::IS_SAPLING;

constexpr std::string_view EMPTY_TREE = "000000";

/// The pool's tree in an answer to "z_gettreestate", checked against the root that stands beside it.
template <class Pool>
Result<std::string> reported_tree(const rpc::Json& tree_state, std::uint32_t height) {
  const rpc::Json& commitments = member(tree_state, IS_SAPLING<Pool> ? "sapling" : "orchard", "commitments");
  const std::string_view text = as_text(member(commitments, "finalState")).value_or(EMPTY_TREE);
  const auto tree = TRY(storage::tree_from_hex<Pool>(text));

  // Nodes show a Sapling root as they show a hash, and an Orchard root as it is.
  const std::string root =
      IS_SAPLING<Pool> ? platform::to_reversed_hex(tree.root()) : platform::to_hex(tree.root());
  if (const auto reported = as_text(member(commitments, "finalRoot")); reported && *reported != root) {
    return fail(error::Internal{fmt::format("{}tree root mismatch at {}: node {}",
                                            IS_SAPLING<Pool> ? "" : "Orchard ", height, *reported)});
  }
  return storage::tree_hex(tree);
}

Result<ScanPoint> point_from_node(const rpc::Rpc& rpc, std::uint32_t height) {
  const rpc::Json tree_state = TRY(rpc.call("z_gettreestate", rpc::Json::array({std::to_string(height)})));
  ScanPoint point{.height = height};
  point.tree = TRY(reported_tree<zcash::Sapling>(tree_state, height));
  point.orchard_tree = TRY(reported_tree<zcash::Orchard>(tree_state, height));
  point.block_hash = TRY(rpc.block_hash(height));
  return point;
}

Result<bool> is_on_chain(const ScanPoint& point, const rpc::Rpc& rpc, std::uint32_t node_tip) {
  if (point.height > node_tip) return false;
  const std::string hash = TRY(rpc.block_hash(point.height));
  return hash == point.block_hash;
}

/// Falls back to the newest point of the history, and forgets what was found after it.
Result<void> roll_back(SaplingState& state) {
  if (state.history.empty()) {
    return fail(error::Internal{
        fmt::format("chain reorganized deeper than {} blocks below height {}; rescan from the birthday",
                    MAX_REORG_DEPTH, state.tip->height)});
  }
  state.tip = std::move(state.history.back());
  state.history.pop_back();
  const std::uint32_t height = state.tip->height;
  std::erase_if(state.txs, [&](const auto& entry) { return entry.second.height > height; });
  state.note_blocks.erase(state.note_blocks.upper_bound(height), state.note_blocks.end());
  return {};
}

}  // namespace

Result<void> check_node_lag(std::uint32_t node_tip, std::uint32_t wallet_height) {
  if (wallet_height <= std::uint64_t{node_tip} + MAX_REORG_DEPTH) return {};
  return fail(error::NotSynced{
      fmt::format("the node is at block {}, more than {} blocks behind this wallet (block {})", node_tip,
                  MAX_REORG_DEPTH, wallet_height)});
}

Result<std::optional<std::uint32_t>> find_start_point(SaplingState& state, const rpc::Rpc& rpc,
                                                      std::uint32_t node_tip) {
  // The genesis block pays nobody, so a birthday of 0 is as good as 1.
  const std::uint32_t before_birthday = std::max(state.birthday, 1U) - 1;
  if (node_tip < before_birthday) {
    return fail(error::NotSynced{fmt::format("the node is at block {}, before this wallet's first block {}",
                                             node_tip, state.birthday)});
  }
  if (!state.tip) state.tip = TRY(point_from_node(rpc, before_birthday));
  const std::uint32_t stored_height = state.tip->height;
  TRY(check_node_lag(node_tip, stored_height));

  std::optional<std::uint32_t> abandoned;
  while (!TRY(is_on_chain(*state.tip, rpc, node_tip))) {
    abandoned = stored_height;
    // A new wallet starts at the node's newest block, which any small fork replaces. Nothing of the wallet
    // lies at or below that point, so it is simply taken again.
    if (state.tip->height == before_birthday && stored_height - before_birthday < MAX_REORG_DEPTH) {
      state.tip = TRY(point_from_node(rpc, before_birthday));
      break;
    }
    TRY(roll_back(state));
  }
  return abandoned;
}

}  // namespace brimlet::sapling
