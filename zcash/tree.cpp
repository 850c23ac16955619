/*
 * Parses, writes and hashes note commitment trees and witnesses, which keep single nodes in place
 * of whole subtrees. `root_at` climbs from the last leaf, with stored subtrees on its left and
 * empty ones on its right. `path` gathers the siblings from the three parts of a witness, and
 * `path_root` folds them with the leaf. The shape checks made while parsing are what the later
 * subtractions, shifts and lookups rely on.
 */
#include "zcash/tree.h"

#include <bit>

#include "zcash/pools/pools.h"

namespace zcash {
namespace {

Result<bool> read_flag(ByteReader& reader) {
  const auto flag = TRY(reader.read<std::uint8_t>());
  if (flag > 1) return fail(Error{"an option flag is neither 0 nor 1"});
  return flag == 1;
}

template <class Pool>
Result<TreeNode> read_node(ByteReader& reader) {
  const auto node = TRY(reader.read<TreeNode>());
  if (!Pool::is_node(node)) return fail(Error{"a tree node is not canonical"});
  return node;
}

template <class Pool>
Result<std::optional<TreeNode>> read_optional_node(ByteReader& reader) {
  if (!TRY(read_flag(reader))) return std::nullopt;
  return read_node<Pool>(reader);
}

template <class Pool>
Result<CommitmentTree<Pool>> read_tree(ByteReader& reader) {
  CommitmentTree<Pool> tree;
  tree.left = TRY(read_optional_node<Pool>(reader));
  tree.right = TRY(read_optional_node<Pool>(reader));
  const std::uint64_t parent_count = TRY(reader.compact_size());
  // Parents stand at levels 1 to 31, so there can be 31 at most. The check comes before the
  // resize, which would otherwise follow whatever count the bytes name.
  if (parent_count >= TREE_DEPTH) return fail(Error{"a tree has too many parents"});
  tree.parents.resize(parent_count);
  for (auto& parent : tree.parents) parent = TRY(read_optional_node<Pool>(reader));
  // The last one or two leaves stay out of `parents`, so a tree with any node has a left leaf:
  // four leaves are a pair and parent 0.
  if (!tree.left && tree.size() != 0) return fail(Error{"a tree has nodes but no left leaf"});
  return tree;
}

void write_optional_node(ByteWriter& writer, const std::optional<TreeNode>& node) {
  writer.write(std::uint8_t{node.has_value()});
  if (node) writer.write(*node);
}

/// The sibling at `level` on the way up from the tree's last leaf, when it lies to the left.
template <class Pool>
std::optional<TreeNode> left_sibling(const CommitmentTree<Pool>& tree, std::size_t level) {
  // Without a right leaf, the left one is itself the last and has nothing to its left.
  if (level == 0) return tree.right ? tree.left : std::nullopt;
  return level <= tree.parents.size() ? tree.parents[level - 1] : std::nullopt;
}

// Needs a tree that is not empty. The reference points into `tree`.
template <class Pool>
const TreeNode& last_leaf(const CommitmentTree<Pool>& tree) {
  return tree.right ? *tree.right : tree.left.value();
}

/// The root of `tree` taken as a tree of `depth` levels.
template <class Pool>
TreeNode root_at(const CommitmentTree<Pool>& tree, std::size_t depth) {
  if (!tree.left) return empty_root<Pool>(depth);
  TreeNode node = last_leaf(tree);
  // With three leaves, the last is joined with an empty leaf at level 0. Parent 0 then comes in on
  // the left at level 1, and above that each sibling is an empty subtree on the right.
  for (std::size_t level = 0; level < depth; ++level) {
    const auto sibling = left_sibling(tree, level);
    node =
        sibling ? Pool::combine(level, *sibling, node) : Pool::combine(level, node, empty_root<Pool>(level));
  }
  return node;
}

}  // namespace

template <class Pool>
const TreeNode& empty_root(std::size_t level) {
  // Built once per pool, on the first call, and kept, so the returned references stay valid. A
  // level above 32 throws.
  static const auto roots = [] {
    std::array<TreeNode, TREE_DEPTH + 1> by_level{Pool::empty_leaf()};
    for (std::size_t i = 0; i < TREE_DEPTH; ++i) by_level[i + 1] = Pool::combine(i, by_level[i], by_level[i]);
    return by_level;
  }();
  return roots.at(level);
}

template <class Pool>
TreeNode path_root(const MerklePath& path, const TreeNode& leaf) {
  TreeNode node = leaf;
  for (std::size_t level = 0; level < TREE_DEPTH; ++level) {
    const TreeNode& sibling = path.siblings[level];
    // A set bit makes the node a right child: position 5, 0b101, has left siblings at levels 0 and
    // 2.
    const bool on_the_right = (path.position >> level & 1) != 0;
    node = on_the_right ? Pool::combine(level, sibling, node) : Pool::combine(level, node, sibling);
  }
  return node;
}

template <class Pool>
Result<CommitmentTree<Pool>> CommitmentTree<Pool>::parse(ByteView bytes) {
  ByteReader reader(bytes);
  return read_tree<Pool>(reader);
}

template <class Pool>
Bytes CommitmentTree<Pool>::serialize() const {
  ByteWriter writer;
  write_optional_node(writer, left);
  write_optional_node(writer, right);
  writer.compact_size(parents.size());
  for (const auto& parent : parents) write_optional_node(writer, parent);
  return writer.finish();
}

template <class Pool>
std::uint64_t CommitmentTree<Pool>::size() const {
  std::uint64_t leaves = (left ? 1 : 0) + (right ? 1 : 0);
  // Parent i covers 2^(i+1) leaves. A full tree has 2^32, one more than 32 bits can hold.
  for (std::size_t i = 0; i < parents.size(); ++i)
    if (parents[i]) leaves += std::uint64_t{2} << i;
  return leaves;
}

template <class Pool>
TreeNode CommitmentTree<Pool>::root() const {
  return root_at(*this, TREE_DEPTH);
}

template <class Pool>
Result<IncrementalWitness<Pool>> IncrementalWitness<Pool>::parse(ByteView bytes) {
  ByteReader reader(bytes);
  IncrementalWitness witness;
  witness.tree = TRY(read_tree<Pool>(reader));
  // `position` subtracts one from the tree's size and `open_level` builds on it, so the leaf must
  // be there before the loop below.
  if (!witness.tree.left) return fail(Error{"a witness has no leaf"});

  const std::uint64_t filled_count = TRY(reader.compact_size());
  for (std::uint64_t i = 0; i < filled_count; ++i) {
    if (witness.open_level() == TREE_DEPTH) return fail(Error{"a witness has too many filled nodes"});
    witness.filled.push_back(TRY(read_node<Pool>(reader)));
  }

  if (!TRY(read_flag(reader))) return witness;
  witness.cursor = TRY(read_tree<Pool>(reader));
  const std::size_t level = witness.open_level();
  // The cursor must be unfinished. At level 2 it may have 1 to 3 leaves, as 4 would be a complete
  // node for `filled`; at level 0 none fits, since one leaf completes it.
  if (level == TREE_DEPTH || !witness.cursor->left || witness.cursor->size() >> level != 0)
    return fail(Error{"the cursor of a witness does not fit"});
  return witness;
}

template <class Pool>
Bytes IncrementalWitness<Pool>::serialize() const {
  ByteWriter writer;
  writer.write(tree.serialize()).compact_size(filled.size());
  for (const TreeNode& node : filled) writer.write(node);
  writer.write(std::uint8_t{cursor.has_value()});
  if (cursor) writer.write(cursor->serialize());
  return writer.finish();
}

template <class Pool>
std::uint32_t IncrementalWitness<Pool>::position() const {
  return static_cast<std::uint32_t>(tree.size() - 1);
}

template <class Pool>
std::size_t IncrementalWitness<Pool>::open_level() const {
  // A leaf has a right sibling at each level where its position has a zero; filling one closes the lowest.
  std::uint32_t closed = position();
  // Each step sets the lowest zero bit. Position 5, 0b101, is open at level 1; one filled node
  // makes it 0b111, open at level 3.
  for (std::size_t i = 0; i < filled.size(); ++i) closed |= closed + 1;
  return std::countr_one(closed);
}

template <class Pool>
std::uint64_t IncrementalWitness<Pool>::tree_size() const {
  // Position 5 with one filled node gives 7, so 8 leaves, and a cursor of 3 makes 11. The shift
  // needs 64 bits because the open level can be 32.
  const std::uint64_t last_closed = position() | ((std::uint64_t{1} << open_level()) - 1);
  return last_closed + 1 + (cursor ? cursor->size() : 0);
}

template <class Pool>
MerklePath IncrementalWitness<Pool>::path() const {
  MerklePath result{.position = position()};
  const std::size_t open = open_level();
  auto next_filled = filled.begin();
  for (std::size_t level = 0; level < TREE_DEPTH; ++level) {
    TreeNode& sibling = result.siblings[level];
    if (const auto on_the_left = left_sibling(tree, level)) {
      sibling = *on_the_left;
    } else if (level < open) {
      // `filled` has no entries for levels with a left sibling, so the iterator moves only here.
      sibling = *next_filled++;
    } else {
      // The cursor counts as a tree of `level` levels, padded with empty subtrees. Right siblings
      // above it have no leaves yet.
      sibling = level == open && cursor ? root_at(*cursor, level) : empty_root<Pool>(level);
    }
  }
  return result;
}

template <class Pool>
TreeNode IncrementalWitness<Pool>::root() const {
  return path_root<Pool>(path(), last_leaf(tree));
}

// The templates are defined in this file, so other files link against these instances. A further
// pool needs the same set.
template const TreeNode& empty_root<Sapling>(std::size_t);
template const TreeNode& empty_root<Orchard>(std::size_t);
template TreeNode path_root<Sapling>(const MerklePath&, const TreeNode&);
template TreeNode path_root<Orchard>(const MerklePath&, const TreeNode&);
template struct CommitmentTree<Sapling>;
template struct CommitmentTree<Orchard>;
template struct IncrementalWitness<Sapling>;
template struct IncrementalWitness<Orchard>;

}  // namespace zcash
