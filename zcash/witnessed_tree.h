#pragma once

#include <array>
#include <optional>
#include <vector>

#include "zcash/tree.h"

namespace zcash {

/// Names a witness within the WitnessedTree that gave it out.
enum class WitnessId : std::size_t {};

/// A growing commitment tree together with the witnesses that follow it.
///
/// A leaf costs one hash on average, however many witnesses there are: a completed subtree is handed to those
/// that wait for it, and the cursor of each is the low end of the tree itself. Following a witness and taking
/// it out again hash nothing. The results are those of appending every leaf to every witness.
template <class Pool>
class WitnessedTree {
 public:
  explicit WitnessedTree(CommitmentTree<Pool> tree = {});

  const CommitmentTree<Pool>& tree() const { return tree_; }

  /// Fails, changing nothing, when the tree is full or the leaf is not a canonical field element.
  Result<void> append(const TreeNode& leaf);

  /// Starts a witness of the leaf appended last, at position `tree().size() - 1`; nothing in an empty tree.
  std::optional<WitnessId> witness_last_leaf();
  /// Keeps a stored witness up to date from now on; nothing when it belongs to a tree of another size.
  std::optional<WitnessId> follow(IncrementalWitness<Pool> witness);
  /// Ends a witness, as when its note is spent.
  void forget(WitnessId id);

  /// A witness that has not been forgotten, as it stands now.
  IncrementalWitness<Pool> witness(WitnessId id) const;

 private:
  void carry_last_leaf();
  void hand_over(std::size_t level, const TreeNode& subtree);
  void enqueue(WitnessId id);

  CommitmentTree<Pool> tree_;
  /// While the tree has a right leaf: the root of the largest complete subtree that ends in it, which the
  /// next leaf moves into the parents.
  TreeNode carry_{};
  /// By id, without their cursors; nothing once forgotten.
  std::vector<std::optional<IncrementalWitness<Pool>>> witnesses_;
  /// The witnesses by the level of the right sibling that each needs next.
  std::array<std::vector<WitnessId>, TREE_DEPTH> waiting_;
};

}  // namespace zcash
