// Whatever payments, forks and failures a wallet has lived through, it ends as one restored from its phrase.
#include <fmt/core.h>

#include "tests/faults/dice.h"
#include "tests/node/unproven.h"
#include "tests/wallet/wallet/fixture.h"

namespace brimlet::wallet {

// GoogleTest finds this through the namespace of its argument, so it stands outside the unnamed
// one. An entry without a height is printed as at 0.
void PrintTo(const HistoryEntry& entry, std::ostream* out) {
  *out << fmt::format("{} at {}: {} zats\n", entry.txid, entry.height.value_or(0), entry.amount);
}

namespace {

namespace fault = test::fault;
using test::TestNode;
using testing::IsEmpty;

constexpr std::uint32_t BLT = 100'000'000;
constexpr std::uint32_t FIRST_HEIGHT = 25;
constexpr int STEPS = 80;
/// Enough for every pending payment to be buried or to expire.
constexpr std::uint32_t BLOCKS_TO_SETTLE = 65;

struct Setting {
  const char* name;
  std::uint32_t seed;
  rpc::NodeMode mode;  ///< Requests to an own node are not tried again.
  std::uint32_t nu1;
  int proofs;  ///< How many payments may need one, for they take seconds.
};

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
void PrintTo(const Setting& setting, std::ostream* out) { *out << setting.name; }

/// Without the witnesses of spent notes, which stay as they were at whichever checkpoint came last.
sapling::ScanPoint scan_tip(const WalletData& data) {
  // This is a copy, so the wallet keeps its witnesses. `value()` throws if nothing has been
  // scanned, so a sync must come first.
  sapling::ScanPoint tip = data.sapling->tip.value();
  const auto forget_if_spent = [](auto& note) {
    if (note.spent_in) note.witness.clear();
  };
  std::ranges::for_each(tip.notes, forget_if_spent);
  std::ranges::for_each(tip.orchard_notes, forget_if_spent);
  return tip;
}

// Leads one wallet through random steps against one test node. The dice decide everything, so a
// seed repeats its choices, and each step notes in the diary what it did.
class RandomRun : public testing::TestWithParam<Setting> {
 protected:
  // `pick` divides by the length of its list, so there must be an address before the first step.
  RandomRun() { addresses_.push_back(must(wallet_->receive_address()).address); }

  void step() {
    using Step = void (RandomRun::*)();
    // An entry listed twice is twice as likely: of ten, receiving, paying and bad passes have two
    // each, so 80 steps hold about 16 payments.
    static const std::vector<Step> steps{&RandomRun::receive, &RandomRun::receive,    &RandomRun::pay,
                                         &RandomRun::pay,     &RandomRun::mine,       &RandomRun::fork,
                                         &RandomRun::sync,    &RandomRun::sync_badly, &RandomRun::sync_badly,
                                         &RandomRun::upset};
    (this->*dice_.pick(steps))();
  }

  // The first sync comes before the long run of blocks, so that what it sends again can still be
  // mined.
  void settle() {
    node_.mine();
    must(wallet_->sync());  // Sends again what the node has lost.
    node_.mine(BLOCKS_TO_SETTLE);
    must(wallet_->sync());
  }

  // Uses the same phrase at each call: first for the wallet that lives through the run, later for
  // the fresh one it is compared with.
  Wallet new_wallet() {
    WalletData data = test::new_wallet_data(test::ALICE_PHRASE, Network::Regtest);
    data.rpc = node_.rpc_config(GetParam().mode);
    return computer_.wallet(data);
  }

  // The order of these members matters: `new_wallet` needs the computer and the node, so both must
  // be built before `wallet_`.
  test::Computer computer_;
  TestNode node_{{.nu1 = GetParam().nu1, .height = FIRST_HEIGHT}};
  std::optional<Wallet> wallet_ = new_wallet();
  int payments_ = 0;
  std::string diary_;  ///< For whoever has to understand a failure.

 private:
  void record(const std::string& event) { diary_ += fmt::format("at {}: {}\n", node_.height(), event); }

  /// Sapling notes would be spent first, so from NU1 on only Orchard is paid.
  std::string shielded_address() {
    // With `nu1` at 1 this is false from the start. With 250, either pool may be paid until the
    // chain gets there.
    const bool sapling = dice_.one_in(2) && node_.height() < GetParam().nu1;
    return must(sapling ? wallet_->sapling_address() : wallet_->unified_address()).address;
  }

  void receive() {
    if (dice_.one_in(4)) addresses_.push_back(must(wallet_->new_receive_address()).address);
    if (dice_.one_in(8)) must(wallet_->advance_diversifier());
    const std::string address = dice_.one_in(2) ? dice_.pick(addresses_) : shielded_address();
    node_.inject(dice_.one_in(2) ? test::foreign_transaction<zcash::Sapling>(dice_.between(1, 3))
                                 : test::foreign_transaction<zcash::Orchard>(dice_.between(2, 3)));
    const std::uint32_t zats = dice_.between(BLT / 10, BLT);
    record("receives " + node_.fund(address, zats, "a memo"));
  }

  Result<Preview> preview() {
    const std::uint32_t amount = dice_.between(BLT / 100, BLT / 10);
    // While proofs are left, one payment in three uses the shielded pools, or each one if the
    // wallet is shielded-only. Once they are used up, only transparent payments are tried, which
    // such a wallet may refuse.
    if (proofs_left_ > 0 && (dice_.one_in(3) || wallet_->shielded_only())) {
      if (dice_.one_in(3)) return wallet_->shield_impl(std::nullopt);
      return wallet_->preview_send_shielded(shielded_payee_, amount, "a memo");
    }
    // One payment in four goes to the wallet's own address, which makes it payer and payee at
    // once.
    const std::string payee = dice_.one_in(4) ? dice_.pick(addresses_) : test::foreign_address();
    return dice_.one_in(8) ? wallet_->preview_sweep(payee) : wallet_->preview_send_memo(payee, amount, "");
  }

  void pay() {
    // The payment has to be built on the node's present chain, since a refusal without an arranged
    // failure counts as an error below.
    sync();
    const Result<Preview> previewed = preview();
    if (!previewed) {
      const WalletError& refusal = previewed.error();
      EXPECT_TRUE(refusal.is<error::InsufficientFunds>() || refusal.is<error::ShieldedOnly>())
          << refusal.fmt();
      return;
    }
    ++payments_;
    // A refused preview has returned above, so it costs nothing of the budget.
    proofs_left_ -= previewed->own_pool ? 1 : 0;
    const SignedTransaction transaction = must(wallet_->sign_send(*previewed));

    const bool fails = dice_.one_in(2);
    if (fails)
      node_.fail("sendrawtransaction", dice_.one_in(2) ? fault::HangUp{true} : failure(), TestNode::ALWAYS);
    const Result<std::string> outcome = transaction.send(wallet_->data().rpc, computer_.clock);
    // The failure was set for `ALWAYS` and would otherwise hit later broadcasts too.
    node_.clear_faults();
    // Failed sends are recorded as well, because an error does not tell whether the node took the
    // transaction.
    must(wallet_->record_broadcast(transaction, outcome));
    record(fmt::format("pays {} from {} coins, {} Sapling and {} Orchard notes: {}", transaction.txid,
                       previewed->inputs, previewed->notes - previewed->orchard_notes,
                       previewed->orchard_notes, outcome ? "sent" : outcome.error().fmt()));

    // The node is the judge of the wallet's witnesses, and of whether it knows what it has spent.
    EXPECT_TRUE(outcome || fails) << outcome.error().fmt();
    // The node may hold a transaction whose sending failed. The wallet must then list it exactly
    // once, or it could spend the same coins again.
    if (node_.transaction(transaction.txid)) {
      EXPECT_EQ(std::ranges::count(wallet_->data().pending, transaction.txid, &PendingTx::txid), 1);
    }
  }

  void mine() {
    // At least 1, so `blocks - 1` below cannot wrap around; for a single block it is 0.
    const std::uint32_t blocks = dice_.one_in(3) ? dice_.between(15, 45) : 1;
    record(fmt::format("mines {}", blocks));
    node_.mine(1, dice_.one_in(3) ? dice_.pick(addresses_) : "");
    node_.mine(blocks - 1);
  }

  /// The new branch is never the shorter, so no series of forks reaches deeper than the wallet can follow.
  void fork() {
    // Three forks in four are 1 to 3 blocks deep, the others up to the limit. A fork 3 deep is
    // replaced by 3 or 4 blocks.
    const std::uint32_t depth = dice_.between(1, dice_.one_in(4) ? sapling::MAX_REORG_DEPTH : 3);
    const bool lost = dice_.one_in(3);
    record(fmt::format("forks {} deep, orphans {}", depth, lost ? "lost" : "kept"));
    node_.fork(depth, depth + dice_.below(2), lost ? test::Orphans::Lost : test::Orphans::BackToMempool);
    if (dice_.one_in(2)) mine();
  }

  void sync() {
    record("syncs");
    must(wallet_->sync());
  }

  test::Fault failure() {
    return dice_.pick<test::Fault>({fault::HangUp{}, fault::Http{429}, fault::Http{502},
                                    fault::Http{200, "garbage"}, fault::RpcError{-1, "out of order"},
                                    fault::RpcResult{"null"}});
  }

  /// One pass, during which the node fails or the chain moves.
  void sync_badly() {
    constexpr std::uint32_t REQUESTS_OF_A_PASS = 12;
    record("begins a pass");
    // Between 0 and 11 requests get through first. A pass that makes fewer requests than that ends
    // undisturbed.
    const std::uint32_t skip = dice_.below(REQUESTS_OF_A_PASS);
    if (dice_.one_in(2)) {
      const test::Fault trouble = failure();
      node_.fail(TestNode::ANY, trouble, dice_.one_in(2) ? 1 : TestNode::ALWAYS, skip);
    } else {
      // Runs while the node handles a request, so the chain moves in the middle of the pass. It
      // throws the dice and writes the diary, which this thread leaves alone until `stop` has
      // returned.
      node_.fail(TestNode::ANY, fault::Before{[this] { dice_.one_in(3) ? mine() : fork(); }}, 1, skip);
    }
    sync::SyncOutcome outcome = must(wallet_->begin_sync()).run(std::nullopt, computer_.clock);
    node_.stop();  // Waits for a fork that is still under way.
    node_.clear_faults();
    node_.start();
    // An error is only noted here, unlike in `sync`: a disturbed pass may fail, but must not spoil
    // what later passes find.
    const auto report = wallet_->finish_sync(std::move(outcome));
    record("ends the pass: " + (report ? "well" : report.error().fmt()));
  }

  void upset() {
    // Half of the upsets restart the node, one in eight rescans, and three in eight restart the
    // wallet.
    if (dice_.one_in(2)) {
      record("the node restarts");
      for (const std::string& txid : node_.mempool()) node_.drop(txid);
      node_.renew_cookie();
    } else if (dice_.one_in(4)) {
      record("rescans");
      must(wallet_->reset_scan(std::nullopt));
    } else {
      record("the wallet restarts");
      // The path is copied first, since the wallet that holds it is destroyed before the file is
      // opened again. The new one knows only what was saved.
      const Path path = wallet_->path();
      wallet_.reset();
      wallet_ = must(computer_.open(path));
    }
  }

  test::Dice dice_{GetParam().seed};
  int proofs_left_ = GetParam().proofs;
  std::vector<std::string> addresses_;  ///< The transparent ones that were handed out.
  std::string shielded_payee_ = must(computer_.wallet(test::BOB_PHRASE, node_).unified_address()).address;
};

TEST_P(RandomRun, EndsAsAWalletRestoredFromThePhrase) {
  // An exception counts as a failure but does not leave the test here, so it can still get to
  // printing the diary.
  EXPECT_NO_THROW({
    for (int count = 0; count < STEPS; ++count) step();
    settle();
  });
  Wallet restored = new_wallet();
  must(restored.sync());

  const WalletData& lived = wallet_->data();
  // A run in which every payment was refused would prove little.
  EXPECT_GT(payments_, 0);
  EXPECT_THAT(lived.pending, IsEmpty());
  EXPECT_EQ(wallet_->local_balance(), restored.local_balance());
  EXPECT_EQ(wallet_->local_history(SIZE_MAX), restored.local_history(SIZE_MAX));
  EXPECT_TRUE(lived.transparent == restored.data().transparent);
  EXPECT_TRUE(scan_tip(lived) == scan_tip(restored.data())) << "in notes, witnesses or trees";
  EXPECT_TRUE(lived.sapling->txs == restored.data().sapling->txs);
  EXPECT_EQ(lived.sapling->note_blocks, restored.data().sapling->note_blocks);
  // The file must equal the memory too, for a restart would go on from the file.
  EXPECT_TRUE(computer_.read(wallet_->path()) == lived);
  if (HasFailure()) std::cout << diary_;
}

// The chain starts at 25, and a step that mines or forks adds at most 46 blocks, so 80 of them
// stay far below 10'000. NU1 may come during the second run at 250, and is long past in the third.
INSTANTIATE_TEST_SUITE_P(Seeded, RandomRun,
                         testing::Values(Setting{"Transparent", 1, rpc::NodeMode::OwnNode, 10'000, 0},
                                         Setting{"SaplingUntilNu1", 2, rpc::NodeMode::Custom, 250, 2},
                                         Setting{"Orchard", 3, rpc::NodeMode::OwnNode, 1, 3}),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace brimlet::wallet
