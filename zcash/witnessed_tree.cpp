#include "zcash/witnessed_tree.h"

#include <bit>
#include <utility>

#include "zcash/pools/pools.h"

namespace zcash {
namespace {

std::size_t index_of(WitnessId id) { return static_cast<std::size_t>(id); }

/// The tree of the last `leaves` leaves, which must begin at the start of a subtree that holds them all.
template <class Pool>
CommitmentTree<Pool> low_end(const CommitmentTree<Pool>& tree, std::uint64_t leaves) {
  const auto parent_count = std::bit_width((leaves - 1) / 2);
  return {tree.left, tree.right, {tree.parents.begin(), tree.parents.begin() + parent_count}};
}

}  // namespace

template <class Pool>
WitnessedTree<Pool>::WitnessedTree(CommitmentTree<Pool> tree) : tree_(std::move(tree)) {
  if (tree_.right) carry_last_leaf();
}

template <class Pool>
Result<void> WitnessedTree<Pool>::append(const TreeNode& leaf) {
  if (!Pool::is_node(leaf)) return fail(Error{"a tree node is not canonical"});
  if (tree_.size() >> TREE_DEPTH != 0) return fail(Error{"tree full"});

  if (tree_.right) {
    auto parent = tree_.parents.begin();
    while (parent != tree_.parents.end() && *parent) parent++->reset();
    (parent == tree_.parents.end() ? tree_.parents.emplace_back() : *parent) = carry_;
    tree_.left = leaf;
    tree_.right.reset();
  } else if (tree_.left) {
    tree_.right = leaf;
    carry_last_leaf();
  } else {
    tree_.left = leaf;
  }
  return {};
}

/// Hashes the subtrees that a right leaf completes. The stored form would do so only at the next leaf, but
/// the witnesses need them now.
template <class Pool>
void WitnessedTree<Pool>::carry_last_leaf() {
  hand_over(0, *tree_.right);
  carry_ = Pool::combine(0, *tree_.left, *tree_.right);
  for (std::size_t level = 1; level <= tree_.parents.size() && tree_.parents[level - 1]; ++level) {
    hand_over(level, carry_);
    carry_ = Pool::combine(level, *tree_.parents[level - 1], carry_);
  }
}

template <class Pool>
void WitnessedTree<Pool>::hand_over(std::size_t level, const TreeNode& subtree) {
  for (const WitnessId id : std::exchange(waiting_[level], {})) {
    auto& witness = witnesses_[index_of(id)];
    if (!witness) continue;
    witness->filled.push_back(subtree);
    enqueue(id);
  }
}

template <class Pool>
void WitnessedTree<Pool>::enqueue(WitnessId id) {
  const std::size_t level = witnesses_[index_of(id)]->open_level();
  if (level < TREE_DEPTH) waiting_[level].push_back(id);
}

template <class Pool>
std::optional<WitnessId> WitnessedTree<Pool>::witness_last_leaf() {
  return tree_.left ? follow({.tree = tree_}) : std::nullopt;
}

template <class Pool>
std::optional<WitnessId> WitnessedTree<Pool>::follow(IncrementalWitness<Pool> witness) {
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
IncrementalWitness<Pool> WitnessedTree<Pool>::witness(WitnessId id) const {
  IncrementalWitness<Pool> result = witnesses_.at(index_of(id)).value();
  const std::uint64_t cursor_leaves = tree_.size() - result.tree_size();
  if (cursor_leaves > 0) result.cursor = low_end(tree_, cursor_leaves);
  return result;
}

template class WitnessedTree<Sapling>;
template class WitnessedTree<Orchard>;

}  // namespace zcash
