// Note commitment trees and incremental witnesses in their stored form, for `Pool` = Sapling or Orchard.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "zcash/byte_io.h"

namespace zcash {

constexpr std::size_t TREE_DEPTH = 32;

/// A leaf or an inner node: a field element of the pool, little-endian.
using TreeNode = Bytes32;

struct MerklePath {
  std::uint32_t position = 0;
  std::array<TreeNode, TREE_DEPTH> siblings{};  ///< From the leaf upwards.

  friend bool operator==(const MerklePath&, const MerklePath&) = default;
};

/// The root of a subtree of `level` levels without leaves.
template <class Pool>
const TreeNode& empty_root(std::size_t level = TREE_DEPTH);

/// The root that `path` leads to from `leaf`.
template <class Pool>
TreeNode path_root(const MerklePath& path, const TreeNode& leaf);

/// The right edge of a tree: its last one or two leaves, and the complete subtrees to their left. Leaves are
/// added through WitnessedTree.
template <class Pool>
struct CommitmentTree {
  std::optional<TreeNode> left;
  std::optional<TreeNode> right;
  std::vector<std::optional<TreeNode>> parents;  ///< Parent i stands at level i + 1.

  /// Refuses nodes that are not canonical, and shapes that no tree has. Ignores bytes after the tree.
  static Result<CommitmentTree> parse(ByteView bytes);
  Bytes serialize() const;

  /// The number of leaves.
  std::uint64_t size() const;
  TreeNode root() const;

  friend bool operator==(const CommitmentTree&, const CommitmentTree&) = default;
};

/// The proof that one leaf is in a tree, as it stood at some later size.
template <class Pool>
struct IncrementalWitness {
  CommitmentTree<Pool> tree;                   ///< As it stood when the witnessed leaf was its last.
  std::vector<TreeNode> filled;                ///< The leaf's right siblings completed since, lowest first.
  std::optional<CommitmentTree<Pool>> cursor;  ///< The next right sibling, once it has leaves.

  /// Refuses what CommitmentTree::parse does, and parts that do not fit each other, so that every witness
  /// has a position and a path. Ignores bytes after the witness.
  static Result<IncrementalWitness> parse(ByteView bytes);
  Bytes serialize() const;

  /// The index of the witnessed leaf.
  std::uint32_t position() const;
  /// The level of the lowest right sibling that is not complete yet; TREE_DEPTH when all are.
  std::size_t open_level() const;
  /// The number of leaves of the tree that the path leads up in.
  std::uint64_t tree_size() const;
  MerklePath path() const;
  TreeNode root() const;

  friend bool operator==(const IncrementalWitness&, const IncrementalWitness&) = default;
};

}  // namespace zcash
