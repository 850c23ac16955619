/*
 * Follows a payment from its preview through signing, saving and broadcast until it is buried,
 * expired or refused, against a test node on a private chain. A preview is a promise that signing
 * checks again: its id, content and age, its inputs, its change address and the era must still
 * hold. Signing stores the payment as pending, which takes its inputs out of the balance, and
 * later syncs send it again, settle it or give the inputs back. The tests share a funded wallet
 * and steer time, blocks and node errors by hand.
 */
#include "tests/wallet/wallet/fixture.h"

namespace brimlet::wallet {
namespace {

using namespace std::chrono_literals;
using test::TestNode;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::MatchesRegex;
using testing::SizeIs;
using testing::StartsWith;
namespace fault = test::fault;

constexpr std::uint64_t COIN = 1'000'000;
constexpr std::uint64_t PAID = 300'000;
constexpr std::uint64_t FEE = 10'000;
// The tests begin far below both heights, in the Sapling era, and mine or fork their way across
// when they need a later one.
constexpr std::uint32_t NU1 = 60;
constexpr std::uint32_t NU2 = 70;

std::string stale(std::string_view why) {
  return "preview is stale: " + std::string(why) + "; preview again";
}

/// A wallet with one coin at block 1. Transparent payments need no proof, so most cases use them.
class Paying : public testing::Test {
 protected:
  // The coin has to be on the chain before the sync, or the wallet would start out with an empty
  // balance.
  Paying() {
    node.fund(must(wallet.receive_address()).address, COIN);
    must(wallet.sync());
  }

  // Previewing reserves nothing, so two calls in a row propose the same coin and the same change
  // address.
  Preview payment(std::uint64_t amount = PAID) { return must(wallet.preview_send_memo(payee, amount, "")); }

  // The order of these members matters: the wallet is built from the computer and the node, so
  // both must exist before it.
  test::Computer computer;
  TestNode node{{.nu1 = NU1, .nu2 = NU2}};
  Wallet wallet = computer.wallet(test::ALICE_PHRASE, node);
  const std::string payee = test::foreign_address();
};

TEST_F(Paying, APreviewTellsWhatWillHappenAndChangesNothing) {
  const WalletData before = wallet.data();
  const Preview preview = must(wallet.preview_send_memo(" " + payee + "\n", PAID, ""));
  EXPECT_THAT(preview.id, MatchesRegex("[0-9a-f]{32}"));
  // The id differs from preview to preview and is copied from the result, while the other fields
  // are spelled out. The blank and the line break around the address are gone from the expected
  // recipient.
  EXPECT_EQ(preview, (Preview{.id = preview.id,
                              .to = payee,
                              .change_address = payment().change_address,
                              .amount = PAID,
                              .fee = FEE,
                              .change = COIN - PAID - FEE,
                              .input_value = COIN,
                              .inputs = 1,
                              .expiry_height = 42}));

  const std::string own = must(wallet.sapling_address()).address;
  const Preview shielded = must(wallet.preview_send_memo(own, PAID, "a\tmemo"));
  // The tab in the memo has become a blank. The change goes to the address that shielding would
  // pay to, not back to a transparent one.
  EXPECT_EQ(shielded, (Preview{.id = shielded.id,
                               .to = own,
                               .own_pool = OwnPool::Sapling,
                               .change_address = must(wallet.shield_impl(std::nullopt)).to,
                               .memo = "a memo",
                               .amount = PAID,
                               .fee = 15'000,
                               .change = COIN - PAID - 15'000,
                               .input_value = COIN,
                               .inputs = 1,
                               .expiry_height = 42}));
  EXPECT_EQ(wallet.data(), before);

  // The first preview is still valid although others were made after it.
  must(computer.send(wallet, preview));
  node.mine();
  EXPECT_EQ(node.balance(preview.change_address.value()), preview.change);
  EXPECT_EQ(node.balance(payee), PAID);
}

TEST_F(Paying, ASweepOrAShieldTakesTheCoinsOfItsSourceOnly) {
  const std::string second = must(wallet.new_receive_address()).address;
  node.fund(second, 50'000);
  // The new coin is counted without an explicit sync, because a preview syncs first: 1'000'000 +
  // 50'000 - 10'000 is 1'040'000.
  EXPECT_EQ(must(wallet.preview_sweep(payee)).amount, COIN + 50'000 - FEE);
  EXPECT_EQ(must(wallet.preview_sweep_from(" " + second, payee)).amount, 50'000 - FEE);
  EXPECT_EQ(must(wallet.preview_shield_from(second + " ")).amount, 50'000 - 15'000);

  // The refusal quotes the address as it was given, so its leading blank follows the one after the
  // colon.
  const std::string refusal = "invalid address:  " + payee + " is not an address of this wallet";
  EXPECT_THAT(wallet.preview_sweep_from(" " + payee, second), FailsWith(refusal));
  EXPECT_THAT(wallet.preview_shield_from(" " + payee), FailsWith(refusal));
}

TEST_F(Paying, APreviewIsSignedUnchangedInTimeAndOnce) {
  Preview modified = payment();
  ++modified.fee;
  EXPECT_THAT(wallet.sign_send(modified), FailsWith(stale("preview was modified")));
  --modified.fee;
  // Restoring the fee does not help: the failed attempt has already used up the id.
  EXPECT_THAT(wallet.sign_send(modified), FailsWith(stale("unknown preview id")));

  // After both steps of the clock this preview is 601 seconds old and the next two are exactly
  // 600, which is still accepted.
  const Preview too_old = payment();
  computer.clock.advance(1s);
  const Preview just_in_time = payment();
  const Preview rival = payment();
  computer.clock.advance(600s);
  EXPECT_THAT(wallet.sign_send(too_old), FailsWith(stale("preview older than 10 minutes")));
  EXPECT_EQ(wallet.local_balance().transparent, COIN);

  EXPECT_THAT(wallet.sign_send(just_in_time), Succeeds());
  EXPECT_THAT(wallet.sign_send(just_in_time), FailsWith(stale("unknown preview id")));
  // It wanted the same coin as the payment just signed, and its age alone would have let it
  // through.
  EXPECT_THAT(wallet.sign_send(rival), FailsWith(stale("an input was spent or is no longer spendable")));
  EXPECT_THAT(computer.read(wallet.path()).pending, SizeIs(1));
}

// Both previews name the same next change address but spend different coins. So the inputs of the
// first are still there, and only the moved change index can stop it.
TEST_F(Paying, TwoPaymentsNeverShareAChangeAddress) {
  const Preview first = payment();
  node.fund(must(wallet.receive_address()).address, 2 * COIN);
  must(wallet.sign_send(payment()));  // Takes the larger coin.
  EXPECT_THAT(wallet.sign_send(first), FailsWith(stale("change index moved")));
}

TEST_F(Paying, APreviewOutlastsTheSendGate) {
  const Preview preview = payment();
  // With the automatic sync on, the calls below would scan the chain themselves and the gate would
  // not close.
  wallet.sync_before_send = false;
  must(wallet.reset_scan(std::nullopt));
  const std::string refusal = "not ready to send: the wallet has not scanned any blocks yet (node at 1)";
  EXPECT_THAT(wallet.preview_sweep(payee), FailsWith(refusal));
  // Unlike a modified preview, one held up by the gate keeps its id and can be signed after the
  // sync.
  EXPECT_THAT(wallet.sign_send(preview), FailsWith(refusal));
  must(wallet.sync());
  EXPECT_THAT(wallet.sign_send(preview), Succeeds());
}

TEST_F(Paying, APreviewDoesNotOutlastItsEraOrItsInputs) {
  node.fund(must(wallet.sapling_address()).address, COIN);
  const Preview transparent = payment();
  const Preview into_sapling = must(wallet.shield_impl(std::nullopt));
  const Preview from_note = must(wallet.preview_send_shielded(payee, PAID, ""));

  // Takes back block 2, which holds the Sapling note, and adds 70 blocks. The tip is then 71, past
  // NU2, so the three previews fail for three different reasons.
  node.fork(1, NU2);
  EXPECT_THAT(wallet.sign_send(transparent),
              FailsWith("transparent-to-transparent payments are not allowed on this network"));
  EXPECT_THAT(wallet.sign_send(into_sapling),
              FailsWith("this payment spends or creates a Sapling note, and Brimlet Regtest is "
                        "Orchard only from block 70 (NU2); preview it again"));
  EXPECT_THAT(wallet.sign_send(from_note),
              FailsWith(stale("a shielded note was spent or is no longer spendable")));
  EXPECT_THAT(wallet.data().pending, IsEmpty());
}

TEST_F(Paying, WhatCannotBeSavedIsNotPending) {
  // Spends the coin to the last zat: 990'000 and the fee of 10'000, with no change.
  const Preview preview = payment(COIN - FEE);
  const test::FailingSaves failing(wallet);
  EXPECT_THAT(wallet.sign_send(preview), FailsWith(StartsWith("I/O error")));
  // The failed save must undo the signing in memory too, otherwise the coin would stay locked for
  // a payment that no file knows of.
  EXPECT_EQ(wallet.local_balance().transparent, COIN);
  EXPECT_THAT(wallet.local_history(10), SizeIs(1));
}

TEST_F(Paying, ARefusedBroadcastFreesItsInputs) {
  for (const test::Fault& refusal :
       {test::Fault(fault::RpcError{-26, "no"}), test::Fault(fault::Http{413})}) {
    // Each round starts from a copy of the data with its coin unspent, so the second refusal is
    // not tested on leftovers of the first.
    WalletData data = wallet.data();
    data.rpc = node.rpc_config(rpc::NodeMode::Custom);
    Wallet payer = computer.wallet(data);
    node.fail("sendrawtransaction", refusal);
    EXPECT_FALSE(computer.send(payer, must(payer.preview_sweep(payee))));
    EXPECT_EQ(payer.local_balance().transparent, COIN);
    EXPECT_THAT(computer.read(payer.path()).pending, IsEmpty());
  }
}

TEST_F(Paying, AnAnswerWithAnotherIdIsNoRefusal) {
  node.fail("sendrawtransaction", fault::RpcResult{R"("00\u001bff")"});
  EXPECT_THAT(computer.send(wallet, payment()),
              FailsWith(StartsWith("internal error: node returned txid 00ff, expected ")));
  // The node may well have taken the payment, so the signed bytes are kept for another broadcast.
  // The escape character in the answer does not reach the error message.
  EXPECT_NE(wallet.data().pending.at(0).raw_hex, "");
}

TEST_F(Paying, ALostBroadcastIsSentAgainAfterARestartAndForgottenOnceBuried) {
  // A lost connection does not tell whether the payment arrived, so unlike a refusal it must not
  // free the inputs.
  node.fail("sendrawtransaction", fault::HangUp{});
  EXPECT_THAT(computer.send(wallet, payment()), FailsWith(StartsWith("node unreachable")));
  EXPECT_THAT(node.mempool(), IsEmpty());

  wallet = computer.wallet(computer.read(wallet.path()));
  EXPECT_EQ(
      wallet.local_balance(),
      (Balance{.pending_transparent_change = COIN - PAID - FEE, .total = COIN - PAID - FEE, .height = 1}));
  must(wallet.sync());
  EXPECT_THAT(node.mempool(), ElementsAre(wallet.data().pending.at(0).txid));

  // The payment is in block 2. At tip 21 there are 19 blocks on top and its record stays, in case
  // a fork takes it back; with the twentieth it is dropped.
  node.mine(20);
  must(wallet.sync());
  EXPECT_THAT(wallet.data().pending, SizeIs(1));
  EXPECT_EQ(wallet.local_balance(),
            (Balance{.transparent = COIN - PAID - FEE, .total = COIN - PAID - FEE, .height = 21}));
  node.mine();
  must(wallet.sync());
  EXPECT_THAT(wallet.data().pending, IsEmpty());
}

TEST_F(Paying, AMinedPaymentIsNotSentAgainByAPassThatAsksNothingTransparent) {
  must(computer.send(wallet, payment()));
  node.mine();
  must(wallet.sync());
  node.clear_requests();
  // The record is still pending, being only one block deep, and the list of coins is not fetched
  // again. The wallet must remember that the payment was mined.
  must(wallet.sync());
  EXPECT_EQ(node.calls("getaddressutxos"), 0);
  EXPECT_EQ(node.calls("sendrawtransaction"), 0);
}

TEST_F(Paying, PassesShareOneCopyOfTheScanStateUntilAPassOrAPaymentChangesIt) {
  // Begins a pass without finishing it, just to see whether its state is the same shared copy as
  // that of an earlier one.
  const auto next_shares = [&](const sync::SyncJob& earlier) {
    return must(wallet.begin_sync()).sapling.shares(earlier.sapling);
  };
  const sync::SyncJob idle = must(wallet.begin_sync());
  must(wallet.sync());
  EXPECT_TRUE(next_shares(idle));

  must(computer.send(wallet, payment()));
  EXPECT_FALSE(next_shares(idle)) << "the records of pending payments go along";
  const sync::SyncJob pending = must(wallet.begin_sync());
  node.mine();
  must(wallet.sync());
  EXPECT_FALSE(next_shares(pending));
}

TEST_F(Paying, AnExpiredPaymentGivesItsNoteBack) {
  node.mine_to_height(NU2);
  node.fund(must(wallet.unified_address()).address, COIN);
  const std::string to = must(computer.wallet(test::BOB_PHRASE, node).unified_address()).address;
  const Preview preview = must(wallet.preview_send_shielded(to, PAID, ""));
  // Drops the payment from the mempool as if the node had forgotten it, so it can come back only
  // by being sent again.
  node.drop(must(computer.send(wallet, preview)));

  // The refusal of a repeated broadcast does not free the note, in contrast to that of a first
  // one: another node might still hold the payment.
  node.fail("sendrawtransaction", fault::RpcError{-26, "mempool full"}, TestNode::ALWAYS);
  // The payment may still be mined in the block of its expiry height, which is the next one at
  // this tip. One block later it has no chance left and the note returns.
  node.mine_to_height(preview.expiry_height - 1);
  EXPECT_THAT(wallet.preview_send_shielded(to, PAID, ""), FailsWith(HasSubstr("spendable 0 zats")));
  EXPECT_EQ(wallet.local_balance().pending_orchard_change, preview.change);

  node.mine();
  must(wallet.sync());
  EXPECT_EQ(
      wallet.local_balance(),
      (Balance{.transparent = COIN, .orchard = COIN, .total = 2 * COIN, .height = preview.expiry_height}));
  // The two entries are the incoming amounts; the expired payment has left the history.
  EXPECT_THAT(wallet.local_history(10), SizeIs(2));
}

}  // namespace
}  // namespace brimlet::wallet
