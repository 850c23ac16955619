/*
 * Holds the shared witness tree to a plain model of the same algorithms, then tests its refusals,
 * the parsers of stored forms, and Orchard vectors. In the comparison, a leaf goes to the shared
 * tree, to a plain tree and to the plain witnesses taken so far, and the serialized forms must
 * then be equal. The model keeps a separate cursor per witness, so a mistake in shared state shows
 * up as a difference. The typed tests run for the pools of test::BothPools, the vector tests for
 * Orchard alone.
 */
#include "zcash/tree.h"

#include <map>
#include <numeric>

#include "platform/codec/hex.h"
#include "tests/support/pool_account.h"
#include "tests/support/results.h"
#include "tests/support/vectors.h"
#include "zcash/pools/pools.h"
#include "zcash/witnessed_tree.h"

namespace zcash {
namespace {

// The number is cut to one byte, so leaf(256) equals leaf(0) and long runs contain duplicate
// leaves.
TreeNode leaf(std::size_t number) { return {static_cast<std::uint8_t>(number), 0x55}; }

/// The textbook algorithms, in which each witness grows a cursor of its own and shares nothing.
namespace model {

// Works like a binary counter: parents[i] is the root of a full subtree of 2^(i+1) leaves, or
// empty. A full pair is hashed only when the next leaf arrives. The third leaf thus moves the hash
// of the first two to parents[0], and the fifth empties parents[0] and puts a root of four leaves
// in parents[1].
template <class Pool>
void append(CommitmentTree<Pool>& tree, const TreeNode& node) {
  if (!tree.right) {
    (tree.left ? tree.right : tree.left) = node;
    return;
  }
  // The pair must be hashed before left is overwritten with the new leaf.
  TreeNode carry = Pool::combine(0, *tree.left, *tree.right);
  tree.left = node;
  tree.right.reset();
  for (std::size_t i = 0; i < tree.parents.size(); ++i) {
    if (!tree.parents[i]) {
      tree.parents[i] = carry;
      return;
    }
    // The stored subtree is older, so it is the left operand, and its slot is emptied because the
    // carry now contains it.
    carry = Pool::combine(i + 1, *std::exchange(tree.parents[i], std::nullopt), carry);
  }
  tree.parents.emplace_back(carry);
}

// The witness's own tree stays as it was when its leaf was the last one. Later leaves go to the
// cursor, which builds the next right-hand sibling that the path lacks.
template <class Pool>
void append(IncrementalWitness<Pool>& witness, const TreeNode& node) {
  // These are the levels without a left sibling, lowest first, and filled has one root for each
  // gap already closed. For a tree of one leaf they start 0, 1, 2, so the next leaf closes the
  // first, two more the second and four more the third.
  std::vector<std::size_t> gaps;
  if (!witness.tree.right) gaps.push_back(0);
  for (std::size_t i = 0; i < TREE_DEPTH; ++i)
    if (i >= witness.tree.parents.size() || !witness.tree.parents[i]) gaps.push_back(i + 1);
  const std::size_t depth = gaps.at(witness.filled.size());

  CommitmentTree<Pool>& cursor = witness.cursor ? *witness.cursor : witness.cursor.emplace();
  append(cursor, node);
  if (cursor.size() < std::uint64_t{1} << depth) return;
  // A cursor of exactly 2^depth leaves has both bottom leaves (for depth above 0) and each parent
  // below its top, so these dereferences hold. Four leaves need left, right and parents[0].
  TreeNode root = depth == 0 ? node : Pool::combine(0, *cursor.left, *cursor.right);
  for (std::size_t level = 1; level < depth; ++level)
    root = Pool::combine(level, *cursor.parents[level - 1], root);
  witness.filled.push_back(root);
  witness.cursor.reset();
}

}  // namespace model

template <class Pool>
class Tree : public testing::Test {};
TYPED_TEST_SUITE(Tree, test::BothPools, );

TYPED_TEST(Tree, WitnessesAdvancedTogetherEqualThoseAdvancedLeafByLeaf) {
  using Witness = IncrementalWitness<TypeParam>;
  // A new tree; one as a node reports it, with trailing empty parents, shortly before a deep carry; and one
  // whose last two leaves carry through two parents.
  CommitmentTree<TypeParam> reported{.left = leaf(200),
                                     .parents = {{}, leaf(201), {}, leaf(202), leaf(203), leaf(204)}};
  // The set parents stand for 4, 16, 32 and 64 leaves, 117 with the single left leaf, so the
  // twelfth append finds 128 leaves and carries through six parents.
  reported.parents.resize(TREE_DEPTH - 1);
  const CommitmentTree<TypeParam> carrying{
      .left = leaf(205), .right = leaf(206), .parents = {leaf(207), leaf(208), {}, leaf(209)}};
  // The shared tree hashes the leaves that wait when it is asked, so it is asked after stretches of every
  // length up to 17, and once after one longer than it lets leaves wait.
  std::vector<std::size_t> stretches(17);
  std::iota(stretches.begin(), stretches.end(), 1);
  // Inserted after the numbering, which would otherwise overwrite it. The stretches are 1 to 9,
  // 700, then 10 to 17, which makes 853 leaves per starting tree.
  stretches.insert(stretches.begin() + 9, 700);

  for (auto plain_tree : {CommitmentTree<TypeParam>{}, reported, carrying}) {
    WitnessedTree shared(plain_tree);
    std::vector<std::pair<WitnessId, Witness>> witnesses;
    std::size_t appended = 0;
    for (std::size_t asked = 0; asked < stretches.size(); ++asked) {
      for (std::size_t i = 0; i < stretches[asked]; ++i, ++appended) {
        must(shared.append(leaf(appended)));
        model::append(plain_tree, leaf(appended));
        for (auto& [id, plain] : witnesses) model::append(plain, leaf(appended));
      }
      // Added after the stretch, so that the model's witness starts from a tree whose last leaf is
      // the witnessed one.
      witnesses.emplace_back(shared.witness_last_leaf().value(), Witness{.tree = plain_tree});
      if (asked == 5) {
        // Dropping a witness from the middle must leave the older and newer ones unchanged.
        shared.forget(witnesses.at(3).first);
        witnesses.erase(witnesses.begin() + 3);
      }
      if (asked % 4 == 3) {  // Go on from the stored form, as every pass and every roll-back does.
        // Ids belong to the tree that gave them, so each witness is followed anew and its id
        // replaced before the resumed tree takes over.
        WitnessedTree resumed(must(CommitmentTree<TypeParam>::parse(shared.tree().serialize())));
        for (auto& [id, plain] : witnesses)
          id = resumed.follow(must(Witness::parse(shared.witness(id).serialize()))).value();
        shared = resumed;
      }

      ASSERT_EQ(shared.size(), plain_tree.size()) << appended;
      ASSERT_EQ(shared.tree().serialize(), plain_tree.serialize()) << appended;
      for (const auto& [id, plain] : witnesses)
        ASSERT_EQ(shared.witness(id).serialize(), plain.serialize()) << appended;
    }
    // A witness kept up to date leads to the root of the current tree, which also checks the model
    // against itself.
    for (const auto& [id, plain] : witnesses) EXPECT_EQ(plain.root(), plain_tree.root());
  }
}

TYPED_TEST(Tree, TakesNoBadLeafNoLeafTooManyAndNoWitnessOfAnotherTree) {
  EXPECT_EQ(WitnessedTree<TypeParam>().witness_last_leaf(), std::nullopt);

  // One leaf and 31 full parents make 2^32 - 1 leaves, so exactly one place is free.
  WitnessedTree<TypeParam> notes({.left = leaf(1), .parents = {TREE_DEPTH - 1, leaf(2)}});
  const WitnessId id = notes.witness_last_leaf().value();
  const auto stale = notes.witness(id);
  // Tried while a place is free, so the refusal is due to the bytes. It must not use up the place
  // that leaf(3) takes next.
  EXPECT_THAT(notes.append(test::ALL_ONES), FailsWith("a tree node is not canonical"));
  EXPECT_THAT(notes.append(leaf(3)), Succeeds());
  EXPECT_THAT(notes.append(leaf(4)), FailsWith("tree full"));
  EXPECT_EQ(notes.witness(id).root(), notes.tree().root());
  // The copy was taken before leaf(3), so it no longer belongs to the tree's present state.
  EXPECT_EQ(notes.follow(stale), std::nullopt);
}

TYPED_TEST(Tree, StoredFormsAreChecked) {
  const std::string node = platform::to_hex(leaf(1));
  const std::string some = "01" + node;
  const std::string one_leaf = some + "0000";
  const std::string two_leaves = some + some + "00";
  std::string all_siblings;
  for (std::size_t level = 0; level < TREE_DEPTH; ++level) all_siblings += node;

  // The form is left, right, a count and the parents, each node behind a 00 or 01 flag. Bytes
  // after the end are left alone, 31 parents (1f) fit and 32 (20) do not. Refused too are a
  // cut-off form, another flag, a node out of range, a right leaf without a left one, and a parent
  // without leaves.
  const std::map<std::string, bool> trees = {{"000000", true},
                                             {"000000ff", true},
                                             {some + "001f" + std::string(62, '0'), true},
                                             {some + "0020" + std::string(64, '0'), false},
                                             {"0000", false},
                                             {"02" + node + "0000", false},
                                             {"01" + std::string(64, 'f') + "0000", false},
                                             {"00" + some + "00", false},
                                             {"000001" + some, false}};
  for (const auto& [text, valid] : trees)
    EXPECT_EQ(CommitmentTree<TypeParam>::parse(platform::from_hex(text).value()).has_value(), valid) << text;

  // A tree is followed by the filled roots and an optional cursor. One leaf leaves 32 gaps, so 33
  // roots are too many, and a cursor beside 32 has nothing to grow. After two leaves the next gap
  // takes two, so a cursor of one is unfinished and valid, while one of two should already be a
  // filled root.
  const std::map<std::string, bool> witnesses = {{one_leaf + "0000ff", true},
                                                 {one_leaf + "20" + all_siblings + "00", true},
                                                 {two_leaves + "0001" + one_leaf, true},
                                                 {"", false},
                                                 {"0000000000", false},
                                                 {one_leaf + "21" + all_siblings + node + "00", false},
                                                 {one_leaf + "20" + all_siblings + "01" + one_leaf, false},
                                                 {two_leaves + "0001" + two_leaves, false},
                                                 {two_leaves + "0001000000", false}};
  for (const auto& [text, valid] : witnesses)
    EXPECT_EQ(IncrementalWitness<TypeParam>::parse(platform::from_hex(text).value()).has_value(), valid)
        << text;
}

using TreeVectors = test::VectorTest;

TEST_F(TreeVectors, OrchardEmptyRoots) {
  const auto roots = cases("orchard_empty_roots.json").at(0).at("empty_roots").items;
  for (std::size_t level = 0; level <= TREE_DEPTH; ++level)
    EXPECT_EQ(empty_root<Orchard>(level), roots.at(level).array<32>());
}

TEST_F(TreeVectors, OrchardRootsAndPaths) {
  constexpr std::size_t LEVELS = 4;
  WitnessedTree<Orchard> notes;
  std::vector<WitnessId> ids;
  for (const auto& row : cases("orchard_merkle_tree.json")) {  // Each has one leaf more than the last.
    // There is one id per earlier row, so their number is the index of this row's new leaf.
    must(notes.append(row.at("leaves").items.at(ids.size()).array<32>()));
    ids.push_back(notes.witness_last_leaf().value());

    TreeNode root = row.at("root").array<32>();
    // The vectors describe a tree of four levels. Its root is the leftmost subtree of the full
    // tree, so it is combined with an empty right sibling at each level above.
    for (std::size_t level = LEVELS; level < TREE_DEPTH; ++level)
      root = Orchard::combine(level, root, empty_root<Orchard>(level));
    EXPECT_EQ(notes.tree().root(), root);

    // Older witnesses are checked again after each append, since a new leaf can change their
    // siblings.
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const MerklePath path = notes.witness(ids[i]).path();
      EXPECT_EQ(path.position, i);
      for (std::size_t level = 0; level < LEVELS; ++level)
        EXPECT_EQ(path.siblings[level], row.at("paths").items.at(i).items.at(level).array<32>());
    }
  }
}

}  // namespace
}  // namespace zcash
