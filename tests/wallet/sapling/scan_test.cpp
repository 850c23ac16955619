/*
 * Checks wallet scans of the Sapling and Orchard pools against a scripted node. A test mines,
 * funds, spends or forks on `node`, calls `scan`, which moves `state` and `progress` forward, and
 * compares the notes, trees and transactions found with what the node holds. `PoolScan` runs the
 * same cases for both pools. `ScanAheadTest` hands one `ScanAhead` from pass to pass and checks
 * that blocks fetched early are used, or dropped when the chain has moved on. Scans mostly get a
 * new client, so what one leaves to the next is in `state` and, where used, in `ahead`.
 */
#include "wallet/sapling/scan.h"

#include <thread>

#include "platform/codec/hex.h"
#include "tests/node/unproven.h"
#include "tests/support/pool_account.h"
#include "tests/wallet/rpc/node_fixture.h"
#include "tests/wallet/sapling/account.h"
#include "wallet/sapling/context.h"
#include "wallet/sapling/memo_text.h"

namespace brimlet::sapling {
namespace {

using namespace test::fault;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Key;
using testing::Pair;
using zcash::Orchard;
using zcash::Sapling;
using zcash::Scope;

class Scan : public test::NodeFixture {
 protected:
  Result<ScanOutcome> scan(std::optional<platform::Duration> budget = {}) {
    return scan_to(node.height(), budget);
  }

  Result<ScanOutcome> scan_to(std::uint32_t tip, std::optional<platform::Duration> budget = {}) {
    return scan_view(state, Network::Regtest, keys, client(), tip, progress, budget);
  }

  /// Waits an hour for a silent node, so that a scan which waits for one hangs.
  rpc::Rpc patient_client() {
    rpc::RpcConfig patient = node.rpc_config();
    patient.timeout_secs = 3600;
    return must(rpc::Rpc::create(patient, clock));
  }

  const test::Account account{1};
  viewkey::ViewingKeys keys = account.keys;
  SaplingState state;
  ScanProgress progress;
};

template <class Pool>
class PoolScan : public Scan {
 protected:
  // A reference into the state, so that tests can damage a record; `const auto found = notes()`
  // takes a copy that later scans leave alone.
  auto& notes() {
    if constexpr (zcash::IS_SAPLING<Pool>) {
      return state.tip.edit().notes;
    } else {
      return state.tip.edit().orchard_notes;
    }
  }

  std::string fund(std::uint64_t zats) { return node.fund(account.address_text<Pool>(), zats); }

  void mine_traffic(std::uint32_t blocks) {
    for (std::uint32_t i = 0; i < blocks; ++i) {
      // Sizes of 1, 2 and 3 in turn keep the growth of the tree out of step with the height.
      node.inject(test::foreign_transaction<Pool>(1 + i % 3));
      node.mine();
    }
  }

  /// With the nullifier that the note's place in the node's tree gives it, whatever the scan has stored.
  std::string spend(std::size_t index, const std::vector<zcash::Payment<Pool>>& payments = {}) {
    // Works the nullifier out from the full keys of `account`, so it can spend even a note that
    // the scan found with an incoming key and stored without a nullifier. The record's witness is
    // needed for the position.
    const auto& record = notes().at(index);
    const Bytes32 nullifier = Pool::nullifier(must(record.note()), *account.keys.of<Pool>().full(),
                                              record.internal ? Scope::Internal : Scope::External,
                                              must(record.read_witness()).position());
    const std::string txid = node.inject(test::unproven_transaction<Pool>(payments, {nullifier}));
    node.mine();
    return txid;
  }

  /// Every unspent note has a path from its own commitment to the node's root.
  void expect_spendable() {
    const Bytes32 root = node.tree<Pool>().root();
    // The wallet's anchor must be the node's root, and a path that starts at a note's commitment
    // must lead to the same root. Spent notes are left out since their witnesses stop growing.
    EXPECT_EQ(must(zcash::IS_SAPLING<Pool> ? state.anchor() : state.orchard_anchor()), root);
    for (const auto& record : notes()) {
      if (record.spent_in) continue;
      const Bytes32 leaf = Pool::commitment(must(record.note()));
      EXPECT_EQ(zcash::path_root<Pool>(must(record.read_witness()).path(), leaf), root);
    }
  }
};

TYPED_TEST_SUITE(PoolScan, test::BothPools);

TYPED_TEST(PoolScan, FindsNotesOfBothScopesAndSeesThemSpent) {
  using Pool = TypeParam;
  const auto own = [&](Scope scope) { return this->account.template address<Pool>(scope); };
  const auto other = test::Account(2).address<Pool>();
  this->mine_traffic(22);
  // Goes into block 23 with output 0 for another account, 1 external and 2 internal. Blocks of
  // other traffic come before and after, so the notes start at a place other than zero and their
  // paths must grow.
  const std::string received = this->node.inject(test::unproven_transaction<Pool>(
      {{other, 1}, {own(Scope::External), 500, {'h', 'i'}}, {own(Scope::Internal), 600}}));
  this->mine_traffic(25);

  const ScanOutcome first = must(this->scan());
  EXPECT_TRUE(first.reached_tip);
  EXPECT_EQ(first.notes_found, 2U);
  const auto found = this->notes();
  ASSERT_EQ(found.size(), 2U);
  EXPECT_EQ(std::tie(found[0].txid, found[0].height, found[0].value, found[0].internal),
            std::tuple(received, 23U, 500U, false));
  EXPECT_EQ(std::tie(found[1].value, found[1].internal), std::tuple(600U, true));
  if constexpr (zcash::IS_SAPLING<Pool>) {
    EXPECT_EQ(found[1].output_index, 2U);
  } else {
    EXPECT_EQ(found[1].action_index, 2U);
  }
  EXPECT_EQ(memo_text(found[0].memo), "hi");
  EXPECT_THAT(this->state.note_blocks, ElementsAre(Pair(23, this->node.block_hash(23))));
  EXPECT_THAT(this->state.txs, ElementsAre(Key(received)));
  this->expect_spendable();

  // The first spend is in block 48 and pays change to the account; the second, in block 49, pays
  // nobody. So one note is new, three transactions are known, and two blocks, 23 and 48, hold
  // notes.
  const std::string with_change = this->spend(0, {{own(Scope::Internal), 400}});
  const std::string without_change = this->spend(1);
  this->mine_traffic(3);
  EXPECT_EQ(must(this->scan()).notes_found, 1U);
  const auto after = this->notes();
  EXPECT_EQ(std::tie(after[0].spent_in, after[0].spent_height), std::tuple(with_change, 48U));
  // A spent note's witness stays as it was at block 47, the last one scanned before the spend.
  EXPECT_EQ(after[0].witness, found[0].witness);
  EXPECT_EQ(after[1].spent_in, without_change);
  EXPECT_EQ(after.at(2).spent_in, std::nullopt);
  EXPECT_EQ(this->state.txs.size(), 3U);
  EXPECT_EQ(this->state.txs.at(without_change).height, 49U);
  EXPECT_EQ(this->state.note_blocks.size(), 2U);
  this->expect_spendable();

  // In one pass, and in a pass for each block, the scan finds the very same.
  const SaplingState in_two_passes = this->state;
  // The longest budget takes all 52 blocks in one pass; a budget of zero still scans one block, or
  // the loop would not end.
  for (const platform::Duration budget : {platform::Duration::max(), platform::Duration::zero()}) {
    this->state = {};
    while (!must(this->scan(budget)).reached_tip) continue;
    EXPECT_TRUE(this->state.tip == in_two_passes.tip);
    EXPECT_TRUE(this->state.txs == in_two_passes.txs);
    EXPECT_EQ(this->state.note_blocks, in_two_passes.note_blocks);
  }
}

TYPED_TEST(PoolScan, StartsFromTheNodesTreeBelowTheBirthday) {
  this->fund(1);
  this->mine_traffic(5);
  // The payment lies in block 1 and the tip is 6. With the first block at 7 the scan takes the
  // node's tree at 6 and fetches no block, so the first payment stays unknown.
  this->state.birthday = 7;
  EXPECT_TRUE(must(this->scan()).reached_tip);
  EXPECT_EQ(this->node.calls("getblock"), 0U);

  this->fund(2);
  this->mine_traffic(5);
  EXPECT_EQ(must(this->scan()).notes_found, 1U);
  this->expect_spendable();
}

TYPED_TEST(PoolScan, AnIncomingKeyFindsExternalNotesButNoSpends) {
  using Pool = TypeParam;
  // The first incoming key of each pool, which sees external notes. Without the full key no
  // nullifier can be made, and so a spend goes unnoticed.
  this->keys = {.sapling = this->account.keys.sapling_ivks()[0].key,
                .orchard = this->account.keys.orchard_ivks()[0].key};
  this->fund(1);
  must(this->scan());
  this->spend(0, {{this->account.template address<Pool>(Scope::Internal), 1}});
  EXPECT_EQ(must(this->scan()).notes_found, 0U);
  EXPECT_EQ(this->notes().at(0).nullifier, "");
  EXPECT_EQ(this->notes().at(0).spent_in, std::nullopt);
}

TYPED_TEST(PoolScan, AForkUndoesWhatItsBlocksBrought) {
  const std::string kept = this->fund(1);
  must(this->scan());
  this->spend(0);
  this->fund(2);
  this->mine_traffic(18);
  must(this->scan());

  // Of blocks 1 to 21 the fork leaves 1 and adds 3, and two more make 6. The spend in block 2 and
  // the second payment in block 3 are gone, so the first note is unspent again.
  this->node.fork(20, 3);
  this->mine_traffic(2);
  const ScanOutcome outcome = must(this->scan());
  EXPECT_EQ(outcome.rolled_back_from, 21U);
  EXPECT_EQ(outcome.scanned_to, 6U);
  ASSERT_EQ(this->notes().size(), 1U);
  EXPECT_EQ(this->notes()[0].spent_in, std::nullopt);
  EXPECT_THAT(this->state.txs, ElementsAre(Key(kept)));
  EXPECT_THAT(this->state.note_blocks, ElementsAre(Key(1)));
  this->expect_spendable();
}

TYPED_TEST(PoolScan, ADamagedWitnessStopsOnlyAnOrchardScan) {
  this->fund(1);
  must(this->scan());
  // A well-formed witness that is one payment behind, taken before the second scan moves it on;
  // `zz` is not even hex. Sapling keeps either one as it stands, Orchard refuses both.
  const std::string stale = this->notes()[0].witness;
  this->fund(2);
  must(this->scan());
  this->mine_traffic(1);

  const SaplingState sound = this->state;
  for (const std::string& damaged : {std::string("zz"), stale}) {
    this->state = sound;
    this->notes()[0].witness = damaged;
    if constexpr (zcash::IS_SAPLING<TypeParam>) {
      EXPECT_THAT(this->scan(), Succeeds());
      EXPECT_EQ(this->notes()[0].witness, damaged);
    } else {
      EXPECT_THAT(this->scan(), FailsWith("wallet file is corrupt: orchard note witness"));
    }
  }
}

/// How often the scan has asked `counted_id_of`.
std::size_t ids_worked_out = 0;

zcash::TxId counted_id_of(const zcash::Transaction& tx) {
  ++ids_worked_out;
  return zcash::id_of(tx);
}

template <class Pool>
zcash::Transaction spend_and_pay_back(const test::Account& account, const auto& note, std::size_t payments) {
  const std::vector<zcash::Payment<Pool>> to_self(payments,
                                                  {.recipient = account.address<Pool>(), .value = 1});
  return test::unproven_transaction<Pool>(to_self, {platform::from_hex<32>(note.nullifier).value()});
}

TEST_F(Scan, HashesATransactionOnceForAllItsRecordsAndNoOtherAtAll) {
  node.fund(account.address_text<Sapling>(), 1);
  node.fund(account.address_text<Orchard>(), 2);
  must(scan());
  // Each pool spends its one note and pays 32 new ones, so the block brings 64 notes and each list
  // then has 33, the spent one first. Moving the Orchard part over makes it one transaction.
  zcash::Transaction both = spend_and_pay_back<Sapling>(account, state.tip->notes.at(0), 32);
  both.orchard = spend_and_pay_back<Orchard>(account, state.tip->orchard_notes.at(0), 32).orchard;
  node.inject(test::foreign_transaction<Orchard>(3));
  const std::string txid = node.inject(std::move(both));
  node.inject(test::foreign_transaction<Sapling>(3));
  node.mine();

  const ParsedBlock block = must(parse_block(node.raw_block(node.height())));
  // Takes the steps of a scan by hand, because `scan_block` accepts the function that works out
  // ids. The counter is global, so it is set to zero just before.
  ScanContext context = must(ScanContext::resume(*state.tip, keys));
  ids_worked_out = 0;
  EXPECT_EQ(must(scan_block(context, Network::Regtest, keys, block, trial_decrypt({&block, 1}, keys),
                            counted_id_of)),
            64U);
  EXPECT_EQ(ids_worked_out, 1U);

  // Until here the results are in `context`; this writes them to `state`.
  checkpoint(context, state);
  const auto expect_under_one_id = [&](const auto& notes) {
    ASSERT_EQ(notes.size(), 33U);
    EXPECT_EQ(notes[0].spent_in, txid);
    for (std::size_t i = 1; i < notes.size(); ++i) EXPECT_EQ(notes[i].txid, txid);
  };
  expect_under_one_id(state.tip->notes);
  expect_under_one_id(state.tip->orchard_notes);
  EXPECT_EQ(state.txs.size(), 3U);
  EXPECT_EQ(state.txs.at(txid).txid, txid);
}

TEST_F(Scan, KeepsAPointForEachOfTheLastBlocksAndRefusesADeeperFork) {
  node.mine(60);
  must(scan());
  must(scan());
  // The start at 0 and the 20 blocks 40 to 59, with the tip 60 kept apart. The second scan, which
  // had nothing new, added no point.
  ASSERT_EQ(state.history.size(), 21U);
  EXPECT_EQ(state.history[0]->height, 0U);
  EXPECT_EQ(state.history[1]->height, 40U);
  node.mine();
  must(scan());
  ASSERT_EQ(state.history.size(), 21U);

  // From 61, replacing 21 blocks goes back to 40, the oldest point kept. Replacing 22 goes back to
  // 39, for which there is none.
  node.fork(21, 21);
  EXPECT_EQ(must(scan()).rolled_back_from, 61U);
  node.fork(22, 22);
  EXPECT_THAT(scan(), FailsWith("internal error: chain reorganized deeper than 20 blocks below height 40; "
                                "rescan from the birthday"));
}

TYPED_TEST(PoolScan, AForkOfTheBlockBeforeTheBirthdayIsFollowed) {
  this->mine_traffic(3);
  this->state.birthday = 4;
  this->fund(1);
  must(this->scan());

  // The scan began from the tree at block 3, and the fork replaces 3 and 4. No point that the scan
  // kept is left on the chain, yet it starts over at the new block 3 instead of failing.
  this->node.fork(2, 1);
  this->fund(2);
  EXPECT_EQ(must(this->scan()).rolled_back_from, 4U);
  ASSERT_EQ(this->notes().size(), 1U);
  EXPECT_EQ(this->notes()[0].value, 2U);
  this->expect_spendable();
}

TEST_F(Scan, WaitsForANodeThatIsFarBehind) {
  node.mine(30);
  state.birthday = 32;
  EXPECT_THAT(scan(),
              FailsWith("not ready to send: the node is at block 30, before this wallet's first block 32"));
  state.birthday = 1;
  must(scan());
  // Block 9 is 21 blocks behind 30 and is refused; block 10 is 20 behind and is rolled back to.
  EXPECT_THAT(
      scan_to(9),
      FailsWith(
          "not ready to send: the node is at block 9, more than 20 blocks behind this wallet (block 30)"));
  EXPECT_EQ(must(scan_to(10)).rolled_back_from, 30U);
  EXPECT_EQ(progress.scanned, 10U);
}

TEST_F(Scan, RefusesTreesThatItCannotTrust) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"sapling":{"commitments":{"finalRoot":"00"}}})",
       "internal error: tree root mismatch at 0: node 00"},
      {R"({"orchard":{"commitments":{"finalRoot":"00"}}})",
       "internal error: Orchard tree root mismatch at 0: node 00"},
      {R"({"orchard":{"commitments":{"finalState":"02"}}})", "wallet file is corrupt: orchard note tree"}};
  for (const auto& [tree_state, message] : cases) {
    // One wrong answer for a scan from nothing. No tip may be left behind, or the next scan would
    // go on from a tree that failed its check.
    answer("z_gettreestate", tree_state);
    EXPECT_THAT(scan(), FailsWith(message));
    EXPECT_FALSE(state.tip);
  }

  must(scan());
  state.tip.edit().orchard_tree.clear();
  EXPECT_THAT(scan(),
              FailsWith("internal error: the scan state has no Orchard tree; rescan from the birthday"));
}

TEST_F(Scan, KeepsTheWholeBlocksBeforeABadOne) {
  node.mine(24);
  node.fund(account.address_text<Orchard>(), 1);
  node.mine(50);
  const std::string paying = platform::to_hex(node.raw_block(25));
  const struct {
    test::Fault at_25;
    std::string message;
    std::uint32_t kept;
  } cases[] = {{RpcError{-8, "pruned"}, "node RPC error -8: pruned", 20},
               {RpcResult{R"("abc")"}, "internal error: getblock 25: bad hex", 20},
               {RpcResult{"{}"}, "internal error: short block", 24},
               {RpcResult{'"' + paying + "00\""}, "internal error: trailing bytes in block", 24},
               {RpcResult{'"' + paying.substr(0, paying.size() - 2) + '"'},
                "internal error: tx parse: failed to fill whole buffer", 24}};
  for (const auto& [fault, message, kept] : cases) {
    state = {};
    // Lets 24 blocks pass and spoils the 25th. A block that cannot be fetched or read as hex costs
    // its whole batch of 21 to 40, so 20 stays; one that fails in parsing leaves 21 to 24 applied.
    node.fail("getblock", fault, 1, 24);
    EXPECT_THAT(scan(), FailsWith(message));
    EXPECT_EQ(state.tip->height, kept);
    EXPECT_THAT(state.tip->orchard_notes, IsEmpty());
    EXPECT_EQ(must(scan()).notes_found, 1U);
  }
}

TEST_F(Scan, LosesNothingOfABatchThatIsDecryptedInPieces) {
  for (int i = 0; i < 2; ++i) {
    // Blocks 1 and 3 are large with foreign outputs, 2 and 4 pay the wallet, and 5 is unreadable.
    // Both payments must survive however the batch is divided.
    node.inject(test::foreign_transaction<Orchard>(500));
    node.mine();
    node.fund(account.address_text<Sapling>(), 1);
  }
  node.mine();
  node.fail("getblock", RpcResult{"{}"}, 1, 4);
  EXPECT_THAT(scan(), FailsWith("internal error: short block"));
  EXPECT_EQ(state.tip->height, 4U);
  EXPECT_EQ(state.tip->notes.size(), 2U);
}

TEST_F(Scan, EndsWithoutAnErrorWhenTheChainForksUnderIt) {
  node.mine(30);
  // Forks as the second batch of blocks is asked for. The first has brought 1 to 20, the last two
  // of them from the old branch, and what follows does not join on to 20. That ends the pass early
  // without an error, and the next pass rolls back.
  node.fail("getblock", Before{[this] { node.fork(12, 12); }}, 1, 1);
  const ScanOutcome interrupted = must(scan());
  EXPECT_EQ(interrupted.scanned_to, 20U);
  EXPECT_FALSE(interrupted.reached_tip);
  EXPECT_EQ(must(scan()).rolled_back_from, 20U);
  EXPECT_EQ(state.tip->block_hash, node.block_hash(30));
}

/// Passes with what each leaves running ahead for the next.
class ScanAheadTest : public Scan {
 protected:
  Result<ScanOutcome> pass(std::optional<platform::Duration> budget = platform::Duration::zero()) {
    return scan_view(state, Network::Regtest, keys, client(), node.height(), progress, budget, &ahead);
  }

  /// Leaves the wallet at block 25 of 30, and then forks the chain at 27. Of the blocks fetched ahead, 26 is
  /// all that the fork leaves, and 27 paid the wallet.
  void fork_ahead_of_the_tip() {
    node.mine(26);
    node.fund(account.address_text<Orchard>(), 1);
    node.mine(3);
    for (int i = 0; i < 25; ++i) must(pass());
    ASSERT_EQ(state.tip->height, 25U);
    node.fork(4, 6);
    node.fund(account.address_text<Orchard>(), 2);
  }

  void expect_only_the_second_payment() {
    EXPECT_EQ(state.tip->block_hash, node.block_hash(33));
    ASSERT_EQ(state.tip->orchard_notes.size(), 1U);
    EXPECT_EQ(state.tip->orchard_notes[0].value, 2U);
  }

  /// Mines 69 blocks above the wallet's tip, and has a pass fetch them ahead. Then, as if only once they had
  /// been fetched, the node replaces the last `depth` of them by as many empty ones. The first and the last
  /// of those left behind pay the wallet. Answers the tip.
  std::uint32_t fetch_ahead_of_a_fork(std::uint32_t depth) {
    const std::uint32_t start = state.tip->height;
    const std::uint32_t tip = start + 69;
    // For example, from 241 with a depth of 10 the tip is 310, and 301 to 310 are left behind.
    // With a depth of 1 the first and the last are the same block, which pays once.
    const std::uint32_t first_left = tip - depth + 1;
    node.mine_to_height(first_left - 1);
    for (std::uint32_t height = first_left; height <= tip; ++height) {
      if (height == first_left || height == tip) node.pay(account.address_text<Orchard>(), 777'777);
      node.mine();
    }
    // Copied before the fork, after which the node has other blocks at these heights.
    std::vector<std::string> left;
    for (std::uint32_t height = first_left; height <= tip; ++height)
      left.push_back(fmt::format(R"("{}")", platform::to_hex(node.raw_block(height))));
    node.fork(depth, depth);
    // The fetcher is handed the blocks left still.
    std::size_t skip = first_left - start - 1;
    for (const std::string& block : left) {
      // The first of them waits until the blocks below the fork have been fetched, 59 in that
      // example; the others follow it directly.
      node.fail("getblock", RpcResult{block}, 1, skip);
      skip = 0;
    }
    node.clear_requests();
    // Applies one block and starts the fetching. The loop then waits until all 69 have been asked
    // for, counted from the log just emptied; emptying it again lets the caller count its own
    // requests.
    must(pass());
    while (node.calls("getblock") < tip - start) std::this_thread::yield();
    node.clear_requests();
    return tip;
  }

  /// Every point that the scan keeps is of the node's chain.
  void expect_only_the_nodes_blocks() {
    EXPECT_EQ(state.tip->block_hash, node.block_hash(state.tip->height));
    for (const auto& point : state.history) EXPECT_EQ(point->block_hash, node.block_hash(point->height));
  }

  ScanAhead ahead;
};

TEST_F(ScanAheadTest, APassGoesOnWithWhatThePassBeforeFetchedAhead) {
  node.mine(60);
  node.fund(account.address_text<Orchard>(), 1);
  node.mine(59);
  // Beside the tip's hash, a pass asks at most for that of the highest block fetched ahead.
  const auto expect_pass = [&](std::optional<platform::Duration> budget) {
    const std::size_t hashes_before = node.calls("getblockhash");
    const ScanOutcome outcome = must(pass(budget));
    EXPECT_LE(node.calls("getblockhash") - hashes_before, 2U);
    return outcome;
  };
  for (int i = 0; i < 80; ++i) EXPECT_EQ(expect_pass(platform::Duration::zero()).scanned_to, i + 1U);

  // The node's tip has grown past the end of what runs ahead.
  node.mine(10);
  EXPECT_TRUE(expect_pass(std::nullopt).reached_tip);
  EXPECT_EQ(node.calls("getblock"), 130U);  // Each block once.
  ASSERT_EQ(state.tip->orchard_notes.size(), 1U);
  EXPECT_EQ(state.tip->orchard_notes[0].height, 61U);
}

TEST_F(ScanAheadTest, DropsWhatItFetchedAheadOfAForkAndGoesOnAlongTheNewBranch) {
  fork_ahead_of_the_tip();
  for (ScanOutcome outcome; !outcome.reached_tip;) {
    const std::uint32_t before = state.tip->height;
    outcome = must(pass());
    EXPECT_EQ(outcome.rolled_back_from, std::nullopt);
    EXPECT_EQ(outcome.scanned_to, before + 1);
    expect_only_the_nodes_blocks();
  }
  expect_only_the_second_payment();
}

TEST_F(ScanAheadTest, AppliesNoBlockOfABranchThatTheNodeLeftOnceItWasFetched) {
  node.mine(241);
  must(pass(std::nullopt));
  for (const std::uint32_t depth : {1U, 10U}) {
    // Leaves the tip one block on, with 68 fetched ahead, the last `depth` of them no longer on
    // the node's chain.
    fetch_ahead_of_a_fork(depth);
    const ScanOutcome outcome = must(pass(std::nullopt));
    EXPECT_EQ(outcome.notes_found, 0U) << depth;
    EXPECT_EQ(outcome.rolled_back_from, std::nullopt) << depth;
    EXPECT_TRUE(outcome.reached_tip) << depth;
    expect_only_the_nodes_blocks();
    EXPECT_THAT(state.tip->orchard_notes, IsEmpty());
    EXPECT_THAT(state.txs, IsEmpty());
    EXPECT_THAT(state.note_blocks, IsEmpty());
    EXPECT_EQ(node.calls("getblockhash"), 2U) << depth;  // The tip's, and the highest fetched block's.
  }
}

TEST_F(ScanAheadTest, AppliesNothingFetchedAheadWhenTheNodeCannotSayItStillHoldsIt) {
  node.mine(241);
  must(pass(std::nullopt));
  fetch_ahead_of_a_fork(1);
  const std::uint32_t before = state.tip->height;
  // Lets the question for the tip's hash pass and fails the one for the highest fetched block.
  node.fail("getblockhash", RpcError{-8, "busy"}, 1, 1);
  EXPECT_THAT(pass(std::nullopt), FailsWith("node RPC error -8: busy"));
  EXPECT_EQ(state.tip->height, before);
  EXPECT_EQ(must(pass(std::nullopt)).notes_found, 0U);
  expect_only_the_nodes_blocks();
}

TEST_F(ScanAheadTest, DropsWhatItFetchedOnBothSidesOfAFork) {
  node.mine(34);
  // This payment in block 35 ends up on the branch left: the fork goes back to 30, so of the
  // second batch 31 to 40 are outdated, while the third batch is of the new branch.
  node.fund(account.address_text<Orchard>(), 777'777);
  node.mine(25);
  // Blocks 21 to 40 come from the branch that the node then leaves, and 41 to 60 from the new one, as long.
  node.fail("getblock", Before{[this] { node.fork(30, 30); }}, 1, 2);
  must(pass());
  while (node.calls("getblock") < 60) std::this_thread::yield();

  const ScanOutcome outcome = must(pass(std::nullopt));
  EXPECT_EQ(outcome.notes_found, 0U);
  EXPECT_TRUE(outcome.reached_tip);
  expect_only_the_nodes_blocks();
  EXPECT_THAT(state.tip->orchard_notes, IsEmpty());
}

TEST_F(ScanAheadTest, AsksTheNodeAgainWhereFetchingAheadFailed) {
  node.mine(60);
  node.fail("getblock", RpcError{-8, "busy"}, 1, 24);
  while (!must(pass()).reached_tip) continue;
  EXPECT_EQ(state.tip->block_hash, node.block_hash(60));
}

TEST_F(ScanAheadTest, DecryptsAgainForOtherKeys) {
  node.mine(3);
  node.fund(account.address_text<Orchard>(), 1);
  node.inject(test::unproven_transaction<Orchard>({{account.address<Orchard>(Scope::Internal), 7}}));
  node.mine(10);
  const viewkey::ViewingKeys full = keys;
  // The first pass decrypts ahead with incoming keys, which miss the internal note in block 5.
  // Once the full keys are back, that work must not be used.
  keys = {.sapling = full.sapling_ivks()[0].key, .orchard = full.orchard_ivks()[0].key};
  must(pass());
  keys = full;
  EXPECT_TRUE(must(pass(std::nullopt)).reached_tip);
  EXPECT_EQ(state.tip->orchard_notes.size(), 2U);  // The internal one is beyond an incoming key.
}

TEST_F(ScanAheadTest, IsDroppedWithoutWaitingForASilentNode) {
  node.mine(100);
  // The second batch is left without an answer. Block 1 is applied all the same, as it came with
  // the first.
  node.fail("getblock", Silence{}, 1, 1);
  must(scan_view(state, Network::Regtest, keys, patient_client(), 100, progress, platform::Duration::zero(),
                 &ahead));
  EXPECT_EQ(state.tip->height, 1U);
  while (node.calls("getblock") < 21) std::this_thread::yield();
  ahead.clear();  // Would hang for the time-out.
}

TEST_F(Scan, EndsWithTheBlockThatUsesUpTheBudgetAndDoesNotWaitForMore) {
  using std::chrono::seconds;
  node.mine(100);
  // The first batch takes the whole budget of 3 seconds on the fake clock, and the second would
  // keep the patient client waiting for an hour. The scan must end after block 1 without it.
  node.fail("getblock", Before{[this] { clock.advance(seconds(3)); }});
  node.fail("getblock", Silence{});

  const ScanOutcome outcome =
      must(scan_view(state, Network::Regtest, keys, patient_client(), 100, progress, seconds(3)));
  EXPECT_EQ(outcome.scanned_to, 1U);
  EXPECT_EQ(state.tip->block_hash, node.block_hash(1));
  EXPECT_EQ(progress.scanned, 1U);
  EXPECT_EQ(progress.target, 100U);
}

}  // namespace
}  // namespace brimlet::sapling
