// A commitment tree, as a node sends it, or a stored witness; and both after more leaves.
#include "fuzz/target.h"
#include "zcash/pools/pools.h"
#include "zcash/witnessed_tree.h"

namespace fuzz {
namespace {

/// Sapling's differ in their hash alone, which is several times slower.
using Pool = zcash::Orchard;
using Tree = zcash::CommitmentTree<Pool>;
using Witness = zcash::IncrementalWitness<Pool>;

constexpr zcash::TreeNode LEAF{1};

template <class Stored>
void check_round_trip(const Stored& stored) {
  // A failure to parse the type's own output counts as well as a difference, since `must` unwraps
  // the result.
  invariant(must(Stored::parse(stored.serialize())) == stored, "what is written reads back the same");
}

void grow(const Tree& start) {
  zcash::WitnessedTree<Pool> tree(start);
  // The witness is taken before the appends, so it has to keep up with the leaves that follow it.
  const auto id = tree.witness_last_leaf();
  // A full tree refuses leaves, so only successful appends are counted. With room for one leaf,
  // `appended` is 1 and the second refusal is no error.
  const std::uint64_t appended = tree.append(LEAF).has_value() + tree.append(LEAF).has_value();
  invariant(tree.tree().size() == start.size() + appended, "the size counts the leaves");
  check_round_trip(tree.tree());
  if (!id) return;
  check_round_trip(tree.witness(*id));
  invariant(tree.witness(*id).root() == tree.tree().root(), "a witness leads to the root");
}

void run(std::string_view input) {
  // The witness reading comes first, and bytes that pass it are not tried as a tree.
  if (const auto witness = Witness::parse(bytes_of(input))) {
    check_round_trip(*witness);
    // Positions count from zero, so the last leaf of a tree of 8 is at 7 and equality would be
    // wrong.
    invariant(witness->path().position < witness->tree_size(), "a witnessed leaf is in its tree");
  } else if (const auto tree = Tree::parse(bytes_of(input))) {
    check_round_trip(*tree);
    grow(*tree);
  }
}

Seeds seeds() {
  // Every slot is filled: two leaves, and parents standing for 2, 4, 8 and so on, which add up to
  // 2^TREE_DEPTH leaves. No append can succeed on it.
  const Tree full{LEAF, LEAF, std::vector<std::optional<zcash::TreeNode>>(zcash::TREE_DEPTH - 1, LEAF)};
  Seeds seeds{string_of(Tree{}.serialize()), string_of(full.serialize())};
  zcash::WitnessedTree<Pool> tree(Tree{.left = LEAF});
  const auto id = tree.witness_last_leaf().value();
  // The tree starts with one leaf, so the rounds store trees of 2 to 9 leaves, each with the
  // witness of the first leaf at that size.
  for (int leaves = 0; leaves < 8; ++leaves) {
    must(tree.append(LEAF));
    seeds.push_back(string_of(tree.tree().serialize()));
    seeds.push_back(string_of(tree.witness(id).serialize()));
  }
  return seeds;
}

const Target TARGET(Target::Form::Bytes, seeds, run);

}  // namespace
}  // namespace fuzz
