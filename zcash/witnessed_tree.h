#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "zcash/tree.h"

namespace zcash {

/// Names a witness within the WitnessedTree that gave it out.
enum class WitnessId : std::size_t {};

/// A growing commitment tree together with the witnesses that follow it.
///
/// Leaves wait until the tree or a witness is asked for, or until a few hundred have come. They are then
/// hashed a level at a time, each level's pairs together, which Orchard does in about half the time of one
/// pair after another. A leaf costs one hash on average, however many witnesses there are: a completed
/// subtree is handed to those that wait for it, and the cursor of each is the low end of the tree itself.
/// Following a witness and taking it out again hash nothing. The results are those of appending every leaf
/// to every witness.
template <class Pool>
class WitnessedTree {
 public:
  explicit WitnessedTree(CommitmentTree<Pool> tree = {});

  /// Hashes the leaves that wait, as the calls below that read the tree do.
  const CommitmentTree<Pool>& tree();
  /// The number of leaves, with those that wait.
  std::uint64_t size() const { return tree_.size() + unhashed_.size(); }

  /// Fails, changing nothing, when the tree is full or the leaf is not a canonical field element.
  Result<void> append(const TreeNode& leaf);

  /// Starts a witness of the leaf appended last, at position `tree().size() - 1`; nothing in an empty tree.
  std::optional<WitnessId> witness_last_leaf();
  /// Keeps a stored witness up to date from now on; nothing when it belongs to a tree of another size.
  std::optional<WitnessId> follow(IncrementalWitness<Pool> witness);
  /// Ends a witness, as when its note is spent.
  void forget(WitnessId id);

  /// A witness that has not been forgotten, as it stands now.
  IncrementalWitness<Pool> witness(WitnessId id);

 private:
  void hash_unhashed();
  void hand_over(std::size_t level, std::uint64_t first, std::span<const TreeNode> nodes);
  void enqueue(WitnessId id);

  /// Holds every leaf but those that wait.
  CommitmentTree<Pool> tree_;
  /// While the tree has a right leaf: the root of the largest complete subtree that ends in it, which the
  /// next leaf moves into the parents.
  TreeNode carry_{};
  /// Appended since the tree was last hashed.
  std::vector<TreeNode> unhashed_;
  /// By id, without their cursors; nothing once forgotten.
  std::vector<std::optional<IncrementalWitness<Pool>>> witnesses_;
  /// The witnesses by the level of the right sibling that each needs next.
  std::array<std::vector<WitnessId>, TREE_DEPTH> waiting_;
};

}  // namespace zcash
