#include "zcash/witnessed_tree.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "zcash/pools/pools.h"

namespace zcash {
namespace {

/// Enough for the lowest levels to be hashed in large batches, and little for a scan to wait on.
constexpr std::size_t LEAVES_HASHED_TOGETHER = 512;

std::size_t index_of(WitnessId id) { return static_cast<std::size_t>(id); }

/// The tree of the last `leaves` leaves, which must begin at the start of a subtree that holds them all.
template <class Pool>
CommitmentTree<Pool> low_end(const CommitmentTree<Pool>& tree, std::uint64_t leaves) {
  const auto parent_count = std::bit_width((leaves - 1) / 2);
  return {tree.left, tree.right, {tree.parents.begin(), tree.parents.begin() + parent_count}};
}

/// The complete subtrees of a tree of `size` leaves that no parent holds yet, one at each level where `size`
/// has a one, each on the left of a sibling to come.
using Peaks = std::array<std::optional<TreeNode>, TREE_DEPTH + 1>;

}  // namespace

template <class Pool>
WitnessedTree<Pool>::WitnessedTree(CommitmentTree<Pool> tree) : tree_(std::move(tree)) {
  if (!tree_.right) return;
  carry_ = Pool::combine(0, *tree_.left, *tree_.right);
  for (std::size_t level = 1; level <= tree_.parents.size() && tree_.parents[level - 1]; ++level)
    carry_ = Pool::combine(level, *tree_.parents[level - 1], carry_);
}

template <class Pool>
const CommitmentTree<Pool>& WitnessedTree<Pool>::tree() {
  hash_unhashed();
  return tree_;
}

template <class Pool>
Result<void> WitnessedTree<Pool>::append(const TreeNode& leaf) {
  if (!Pool::is_node(leaf)) return fail(Error{"a tree node is not canonical"});
  if (size() >> TREE_DEPTH != 0) return fail(Error{"tree full"});
  unhashed_.push_back(leaf);
  if (unhashed_.size() == LEAVES_HASHED_TOGETHER) hash_unhashed();
  return {};
}

/// Works up from the leaves. At each level, `nodes` runs from the old tree's peak there, where it has one, to
/// the last node: their pairs are the new nodes of the level above, and one left over is a peak of the grown
/// tree.
template <class Pool>
void WitnessedTree<Pool>::hash_unhashed() {
  if (unhashed_.empty()) return;
  const std::uint64_t before = tree_.size();
  const std::uint64_t after = before + unhashed_.size();

  Peaks peaks;
  std::size_t first_parent_peak = 0;
  if (before % 2 == 1) {
    peaks[0] = tree_.left;
  } else if (before > 0) {
    first_parent_peak = std::countr_zero(before);
    peaks[first_parent_peak] = carry_;
  }
  for (std::size_t i = first_parent_peak; i < tree_.parents.size(); ++i) peaks[i + 1] = tree_.parents[i];

  // A tree of an even size keeps its last two leaves apart, and below its carry the left siblings of the
  // subtrees that end in the last leaf; at the carry's level it has no parent.
  const bool even = after % 2 == 0;
  const std::size_t carry_level = even ? std::countr_zero(after) : 0;
  Peaks grown_peaks;
  Peaks left_siblings;

  std::vector<TreeNode> nodes;
  nodes.reserve(unhashed_.size() + 1);
  if (peaks[0]) nodes.push_back(*peaks[0]);
  nodes.insert(nodes.end(), unhashed_.begin(), unhashed_.end());
  std::uint64_t first = before - (peaks[0] ? 1 : 0);  // The index of `nodes[0]` within its level.
  std::optional<TreeNode> right_leaf;
  for (std::size_t level = 0;; ++level) {
    hand_over(level, first, nodes);
    if (nodes.size() % 2 == 1) grown_peaks[level] = nodes.back();
    if (even && level < carry_level) {
      left_siblings[level] = nodes.end()[-2];
      if (level == 0) right_leaf = nodes.back();
    }
    if (level == TREE_DEPTH) break;

    std::vector<TreeNode> above;
    if (peaks[level + 1]) above.push_back(*peaks[level + 1]);
    if (nodes.size() >= 2) {
      const auto parents = Pool::combine_pairs(level, std::span(nodes).first(nodes.size() / 2 * 2));
      above.insert(above.end(), parents.begin(), parents.end());
    }
    first = first / 2 - (peaks[level + 1] ? 1 : 0);
    nodes = std::move(above);
  }

  CommitmentTree<Pool> grown;
  if (even) {
    grown.left = left_siblings[0];
    grown.right = right_leaf;
    carry_ = grown_peaks[carry_level].value();
  } else {
    grown.left = grown_peaks[0];
  }
  // Parents are added only as a carry reaches past the last, and never taken away.
  const std::size_t reached = after >= 2 ? std::bit_width(after - 1) - 1 : 0;
  grown.parents.resize(std::max(tree_.parents.size(), reached));
  for (std::size_t i = 0; i < grown.parents.size(); ++i) {
    const std::size_t level = i + 1;
    grown.parents[i] = !even || level > carry_level ? grown_peaks[level] : left_siblings[level];
  }
  tree_ = std::move(grown);
  unhashed_.clear();
}

/// Gives each witness that waits at `level` its sibling, when that is among the level's `nodes` from index
/// `first`.
template <class Pool>
void WitnessedTree<Pool>::hand_over(std::size_t level, std::uint64_t first, std::span<const TreeNode> nodes) {
  if (level == TREE_DEPTH) return;
  std::vector<WitnessId> still_waiting;
  for (const WitnessId id : std::exchange(waiting_[level], {})) {
    auto& witness = witnesses_[index_of(id)];
    if (!witness) continue;
    const std::uint64_t sibling = (std::uint64_t{witness->position()} >> level) + 1;
    if (sibling < first || sibling - first >= nodes.size()) {
      still_waiting.push_back(id);
      continue;
    }
    witness->filled.push_back(nodes[sibling - first]);
    enqueue(id);
  }
  waiting_[level] = std::move(still_waiting);
}

template <class Pool>
void WitnessedTree<Pool>::enqueue(WitnessId id) {
  const std::size_t level = witnesses_[index_of(id)]->open_level();
  if (level < TREE_DEPTH) waiting_[level].push_back(id);
}

template <class Pool>
std::optional<WitnessId> WitnessedTree<Pool>::witness_last_leaf() {
  hash_unhashed();
  return tree_.left ? follow({.tree = tree_}) : std::nullopt;
}

template <class Pool>
std::optional<WitnessId> WitnessedTree<Pool>::follow(IncrementalWitness<Pool> witness) {
  hash_unhashed();
  if (witness.tree_size() != tree_.size()) return std::nullopt;
  const WitnessId id{witnesses_.size()};
  witness.cursor.reset();
  witnesses_.emplace_back(std::move(witness));
  enqueue(id);
  return id;
}

template <class Pool>
void WitnessedTree<Pool>::forget(WitnessId id) {
  witnesses_.at(index_of(id)).reset();
}

template <class Pool>
IncrementalWitness<Pool> WitnessedTree<Pool>::witness(WitnessId id) {
  hash_unhashed();
  IncrementalWitness<Pool> result = witnesses_.at(index_of(id)).value();
  const std::uint64_t cursor_leaves = tree_.size() - result.tree_size();
  if (cursor_leaves > 0) result.cursor = low_end(tree_, cursor_leaves);
  return result;
}

template class WitnessedTree<Sapling>;
template class WitnessedTree<Orchard>;

}  // namespace zcash
