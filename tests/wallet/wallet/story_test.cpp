// Whole stories, with a node that verifies every proof and signature.
#include "tests/node/unproven.h"
#include "tests/wallet/wallet/fixture.h"
#include "wallet/wallet/spendable.h"

namespace brimlet::wallet {
namespace {

using test::BLOCK_REWARD;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Both heights lie above the maturity of the first mined coins, so those can still be shielded
// into Sapling.
constexpr std::uint32_t NU1 = 110;
constexpr std::uint32_t NU2 = 120;
constexpr std::uint64_t BLT = 100'000'000;

class Story : public testing::Test {
 protected:
  /// Sends and mines what was previewed, and answers how its payer sees it afterwards.
  HistoryEntry pay(Wallet& payer, const Result<Preview>& previewed) {
    // The preview was made while the argument was evaluated, before this body runs. So what its
    // sync found is already part of the balance read next.
    const Preview preview = must(previewed);
    const std::uint64_t before = payer.local_balance().total;
    const std::string txid = must(computer.send(payer, preview));
    // Read before the block is mined, so the pending entry can be compared with the mined one.
    const HistoryEntry pending = payer.local_history(1).at(0);
    const std::uint64_t while_pending = payer.local_balance().total;

    node.mine();
    must(payer.sync());
    const HistoryEntry mined = payer.local_history(1).at(0);
    EXPECT_EQ(mined.txid, txid);
    EXPECT_EQ(mined.height, node.height());
    EXPECT_EQ(mined.fee, preview.fee);
    // The amount is negative for a payment. Added to an unsigned balance it wraps around and gives
    // the right difference, for example 20'000 less after shielding.
    EXPECT_EQ(payer.local_balance().total, before + mined.amount);
    EXPECT_EQ(pending.amount, mined.amount);
    EXPECT_EQ(pending.recipients, mined.recipients);
    // What a sweep pays to a receive address enters the balance as any payment does: when it is mined.
    if (preview.kind != PreviewKind::Transparent || !preview.sweep) {
      // Change and money sent to the wallet itself count from the moment of signing, so mining
      // changes nothing in the total.
      EXPECT_EQ(while_pending, before + mined.amount);
    }
    return mined;
  }

  // Checks both ends of one payment: the receiver sees the amount and the memos but no recipients,
  // the sender the amount plus the fee as a loss.
  void expect_bob_got(const HistoryEntry& sent, std::int64_t amount, const std::vector<std::string>& memos) {
    must(bob.sync());
    const HistoryEntry received = bob.local_history(1).at(0);
    EXPECT_EQ(received.txid, sent.txid);
    EXPECT_EQ(received.amount, amount);
    EXPECT_EQ(received.memos, memos);
    EXPECT_THAT(received.recipients, IsEmpty());
    // The fee is made signed before the subtraction, to keep the whole expression signed.
    EXPECT_EQ(sent.amount, -amount - static_cast<std::int64_t>(sent.fee.value()));
  }

  void mine_and_wait_for_maturity() {
    node.mine(2, must(alice.receive_address()).address);
    // One block short of maturity even for the reward in block 1. The two blocks mined further
    // down bring both rewards over the limit.
    node.mine_to_height(COINBASE_MATURITY - 1);
    EXPECT_THAT(alice.shield_impl(std::nullopt),
                FailsWith("insufficient funds: need 1 zats, spendable 0 zats"));
    EXPECT_EQ(alice.local_balance().immature_mined, 2 * BLOCK_REWARD);

    node.mine(2);
    // Mature rewards are still not spendable in a transparent payment. They are reported apart, as
    // money to be shielded first.
    EXPECT_THAT(alice.preview_send_memo(test::foreign_address(), BLT, ""),
                FailsWith(HasSubstr("spendable 0 zats")));
    EXPECT_EQ(alice.local_balance().mined_to_shield, 2 * BLOCK_REWARD);
  }

  void pay_transparently() {
    // Lifts that rule for this one payment and restores it directly afterwards, so the later steps
    // meet the default again.
    alice.allow_unshielded_coinbase = true;
    const std::string to = must(bob.receive_address()).address;
    const HistoryEntry sent = pay(alice, alice.preview_send_memo(to, BLT, ""));
    alice.allow_unshielded_coinbase = false;
    expect_bob_got(sent, BLT, {});
    EXPECT_THAT(sent.recipients, ElementsAre(to));
    // One reward pays for this and its change is an ordinary coin. The other reward is not part of
    // this figure.
    EXPECT_EQ(alice.local_balance().transparent, BLOCK_REWARD - BLT - 10'000);
  }

  void shield_into_sapling() {
    const HistoryEntry shielded = pay(alice, alice.shield_impl(std::nullopt));
    // The money stays in the wallet, so the history shows just the fee. It is 20'000 because two
    // coins are spent, the second reward and the change from before.
    EXPECT_EQ(shielded.amount, -20'000);
    EXPECT_THAT(shielded.recipients, IsEmpty());
    EXPECT_EQ(alice.local_balance().sapling, 2 * BLOCK_REWARD - BLT - 30'000);
  }

  void pay_with_a_memo() {
    // Orchard is not open yet, so the unified address is paid at its Sapling receiver.
    const HistoryEntry sent =
        pay(alice, alice.preview_send_shielded(must(bob.unified_address()).address, 2 * BLT, "für Bob"));
    expect_bob_got(sent, 2 * BLT, {"für Bob"});
    // The history keeps the address the user typed, not the receiver inside it that was paid.
    EXPECT_THAT(sent.recipients, ElementsAre(must(bob.unified_address()).address));
    EXPECT_EQ(bob.local_balance().sapling, 2 * BLT);
  }

  void pass_nu1_and_move_to_orchard() {
    EXPECT_THAT(alice.preview_move_to_orchard(), FailsWith(HasSubstr("Orchard payments start at block 110")));
    // The next block decides the era: at tip 109 a payment would be mined in block 110, so the
    // rules of NU1 already apply.
    node.mine_to_height(NU1 - 1);
    EXPECT_THAT(alice.preview_send_shielded(test::foreign_address(), BLT, ""),
                FailsWith(HasSubstr("is a transparent address")));

    const std::uint64_t in_sapling = alice.local_balance().sapling;
    // The whole Sapling balance moves at once, so nothing is left behind to be locked at NU2.
    EXPECT_EQ(pay(alice, alice.preview_move_to_orchard()).amount, -20'000);
    EXPECT_EQ(alice.local_balance().orchard, in_sapling - 20'000);
    EXPECT_EQ(alice.local_balance().sapling, 0);
  }

  void pass_nu2_and_pay_in_orchard() {
    node.mine_to_height(NU2 - 1);
    EXPECT_THAT(bob.preview_move_to_orchard(), FailsWith(HasSubstr("is Orchard only from block 120 (NU2)")));
    // Bob did not move his notes in time. They stay visible but are counted as locked.
    EXPECT_EQ(bob.local_balance().sapling_locked, 2 * BLT);

    // A fresh address, to show that Bob's scan recognises payments to addresses other than his
    // first.
    const std::string to = must(bob.shielded_unified_address(must(bob.advance_diversifier()))).address;
    const HistoryEntry sent = pay(alice, alice.preview_send_shielded(to, 3 * BLT, "in Orchard"));
    expect_bob_got(sent, 3 * BLT, {"in Orchard"});
    EXPECT_THAT(sent.recipients, ElementsAre(to));
    EXPECT_EQ(bob.local_balance().orchard, 3 * BLT);
  }

  void import_a_key_and_sweep_it() {
    // Without a coin of Alice's own, a sweep that ignored its source would go unnoticed.
    node.fund(must(alice.receive_address()).address, 7'000'000);  // Not the imported key's, so it stays.
    node.fund(test::foreign_address(), 4 * BLT);
    const std::string source = must(alice.import_wif(test::FOREIGN_WIF, "paper")).address;
    EXPECT_EQ(pay(alice, alice.preview_sweep_from(source, must(alice.unified_address()).address)).amount,
              -15'000);
    EXPECT_EQ(node.balance(source), 0);
    EXPECT_EQ(alice.local_balance().transparent, 7'000'000);
  }

  test::Computer computer;
  test::TestNode node{{.nu1 = NU1, .nu2 = NU2}};
  Wallet alice = computer.wallet(test::ALICE_PHRASE, node);
  Wallet bob = computer.wallet(test::BOB_PHRASE, node);
};

// The steps depend on each other: each one starts from the balance and the height that the one
// before has left.
TEST_F(Story, MoneyPassesThroughAllThreeErasAndComesBackFromThePhraseAlone) {
  mine_and_wait_for_maturity();
  pay_transparently();
  shield_into_sapling();
  pay_with_a_memo();
  pass_nu1_and_move_to_orchard();
  pass_nu2_and_pay_in_orchard();
  import_a_key_and_sweep_it();

  const std::uint64_t fees = 10'000 + 20'000 + 10'000 + 20'000 + 10'000 + 15'000;
  // Two rewards and the swept 4 BLT came in, and 1 + 2 + 3 BLT went to Bob. The 7'000'000 zats are
  // transparent and do not count here.
  EXPECT_EQ(alice.local_balance().orchard, 2 * BLOCK_REWARD + 4 * BLT - 6 * BLT - fees);

  // The phrase does not cover the imported key. The balances can agree because the sweep has
  // emptied it into an address of the phrase.
  Wallet restored =
      must(Wallet::restore_without_sync(computer.new_path(), computer.passphrase, test::ALICE_PHRASE,
                                        Network::Regtest, node.rpc_config(), std::nullopt, computer.clock));
  EXPECT_EQ(must(restored.sync()).new_addresses, 2);
  EXPECT_EQ(restored.local_balance(), alice.local_balance());
  EXPECT_EQ(computer.read(alice.path()), alice.data());
}

TEST(Mainnet, NotesStaySpendableThroughOthersTrafficAForkAndARestart) {
  test::Computer computer;
  test::TestNode node({.network = Network::Mainnet});
  WalletData data = test::new_wallet_data(test::ALICE_PHRASE, Network::Mainnet);
  data.rpc = node.rpc_config();
  Wallet wallet = computer.wallet(data);
  // Puts a stranger's Orchard transaction on the chain along with the wallet's own note, so the
  // wallet has to keep track of notes that are not its own.
  const auto receive_among_others = [&](std::uint64_t zats) {
    node.inject(test::foreign_transaction<zcash::Orchard>(5));
    node.fund(must(wallet.unified_address()).address, zats);
    must(wallet.sync());
  };
  receive_among_others(BLT);
  receive_among_others(9 * BLT);
  // Takes back the block with the 9 BLT. Left are 1 BLT from before the fork and the 2 BLT that
  // follow, 3 BLT in all.
  node.fork(1, 2);
  receive_among_others(2 * BLT);

  wallet = computer.wallet(computer.read(wallet.path()));
  EXPECT_EQ(wallet.local_balance().total, 3 * BLT);
  const Wallet payee = computer.wallet(test::new_wallet_data(test::BOB_PHRASE, Network::Mainnet));
  // The amount and the fee of 10'000 use up both notes, so the one from before the fork must be
  // spendable as well as the one after it.
  const Preview all =
      must(wallet.preview_send_shielded(must(payee.unified_address()).address, 3 * BLT - 10'000, ""));
  EXPECT_THAT(computer.send(wallet, all), Succeeds());
  node.mine();
  must(wallet.sync());
  EXPECT_EQ(wallet.local_balance().total, 0);
}

}  // namespace
}  // namespace brimlet::wallet
