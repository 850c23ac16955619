/*
 * Sends payments from a restored wallet to a test node and checks previews, fees, balances, log
 * lines and refusals. A payment takes two steps: a preview quotes it, and confirming that preview
 * signs and broadcasts it. PaymentRoad runs the program as a process of its own, and its pay()
 * also mines the block that settles the payment. ConfirmationTest runs the program inside the
 * test's process, where the clock can be moved, and makes the node fail, stop or answer wrongly
 * between the two steps.
 */
#include <fmt/core.h>

#include "tests/host/in_process.h"
#include "tests/host/road_test.h"
#include "tests/src/hooked_clock.h"
#include "wallet/keys/transparent.h"
#include "wallet/storage/envelope.h"
#include "wallet/storage/wallet_data.h"

namespace {

using test::Json;
using test::TestNode;
using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;
namespace fault = test::fault;

// Node amounts are counted in these units, so the fee of 0.00010000 BLT in the previews is 10'000.
constexpr std::uint64_t BLT = 100'000'000;
// High enough for the tests that mine 101 blocks from height 3 to stay below it until they call
// reach_nu1().
constexpr std::uint32_t NU1 = 200;
constexpr const char* NO_LONGER_VALID = "This preview is no longer valid. Review the send again.";

// Encoded from fixed bytes and not taken from the wallet, so what is paid here leaves the wallet's
// balance.
const std::string& stranger() {
  static const std::string address = brimlet::keys::encode_p2pkh(brimlet::Network::Regtest, {1, 2, 3});
  return address;
}

// `more` is merged last and so replaces the defaults: {"max", true} overrides the false set here.
Json payment(const std::string& to, const std::string& amount, const Json& more = Json::object()) {
  Json request{{"to", to}, {"amount", amount}, {"max", false}};
  request.update(more);
  return {{"req", request}};
}

class PaymentRoad : public test::RoadTest {
 protected:
  PaymentRoad() : RoadTest({.nu1 = NU1, .height = 3}) { host_->restore_on(node_); }

  /// Confirms a preview, has the node mine what it accepted, and answers the overview after that.
  Json pay(const Json& preview) {
    // The mempool must hold this transaction and no other, so an earlier payment has to be mined
    // before the next call.
    const std::string txid = must(host_->confirm(preview));
    EXPECT_THAT(node_.mempool(), testing::ElementsAre(txid));
    EXPECT_EQ(host_->ok("wallet_history")["rows"][0]["tag"], "Pending");
    node_.mine();
    return host_->synced_with(node_);
  }

  // Mining moves only the node; the sync lets the wallet hear of the new height before the next
  // command.
  void reach_nu1() {
    node_.mine_to_height(NU1);
    host_->synced_with(node_);
  }
};

TEST_F(PaymentRoad, SendThenSweepTransparentCoins) {
  node_.fund(host_->address("receive_address"), 2 * BLT);
  // Spaces and line ends around the address and the amount are dropped, as the exact preview below
  // shows.
  Json preview = host_->ok("send_preview", payment(" " + stranger() + "\n", " 1.5 "));
  const Json overview = pay(preview);
  EXPECT_THAT(host_->confirm(preview), FailsWith(NO_LONGER_VALID));

  // The id is taken out before the rest is compared as text, which checks the order of the fields
  // too. The change is 2 − 1.5 − 0.0001 = 0.4999 BLT.
  preview.erase("id");
  EXPECT_EQ(preview.dump(),
            R"({"to":")" + stranger() +
                R"(","amount":"1.50000000 BLT","fee":"0.00010000 BLT","total":"1.50010000 BLT",)"
                R"("change":"0.49990000 BLT","inputs":"1","dust":"","sweep":false,"kind":"transparent",)"
                R"("memo":"","notes":"0","orchard_notes":"0","own_pool":""})");
  EXPECT_EQ(overview["spendable"], "0.49990000 BLT");
  EXPECT_EQ(overview["activity"][0]["amt"], "−1.50010000");
  // The log gives only the first six characters of the address. EndsWith also proves that nothing
  // was logged after the refusal.
  EXPECT_THAT(
      home_.log(),
      EndsWith(fmt::format(
          "INFO send: preview requested, to {}…\n"
          "INFO send: preview ok, kind transparent, amount 1.50000000, fee 0.00010000, 1 inputs, 0 notes\n"
          "INFO confirm transparent: signing and broadcasting, amount 1.50000000, fee 0.00010000\n"
          "INFO confirm transparent: broadcast ok, txid {}\n"
          "ERROR confirm: refused, preview no longer valid\n",
          stranger().substr(0, 6), overview["activity"][0]["txid"].get<std::string>())));

  // With max set, the amount field is not parsed, so even a word in it does no harm.
  const Json sweep = host_->ok("send_preview", payment(stranger(), "unread", {{"max", true}, {"memo", ""}}));
  EXPECT_EQ(sweep["change"], "None");
  EXPECT_EQ(pay(sweep)["total"], "0.00000000 BLT");
  // Both payments went to the same address, so only two fees of 10'000 are gone: 150'000'000 +
  // 49'980'000 = 199'980'000.
  EXPECT_EQ(node_.balance(stranger()), 2 * BLT - 20'000);
}

TEST_F(PaymentRoad, OnlyTheLatestGoodPreviewCanBeConfirmed) {
  node_.fund(host_->address("receive_address"), BLT);
  const auto preview = [&] { return host_->ok("send_preview", payment(stranger(), "0.1")); };
  const Json cancelled = preview();
  host_->ok("send_cancel", {{"id", cancelled["id"]}});
  EXPECT_THAT(host_->confirm(cancelled), FailsWith(NO_LONGER_VALID));
  // Locking drops the open preview, and unlocking does not bring it back.
  const Json before_lock = preview();
  host_->ok("lock_wallet");
  must(host_->unlock());
  EXPECT_THAT(host_->confirm(before_lock), FailsWith(NO_LONGER_VALID));

  const Json replaced = preview();
  const Json latest = preview();
  const std::string no_max = "MAX only sweeps the transparent balance without a memo. Enter an amount.";
  // These requests all fail, and none of them may displace `latest`. A memo of a single space
  // already counts as a memo, and 1 BLT cannot be sent from 1 BLT because the fee comes on top.
  for (const auto& [request, sentence] : std::vector<std::pair<Json, std::string>>{
           {payment(stranger(), "", {{"max", true}, {"memo", " "}}), no_max},
           {payment(stranger(), "", {{"max", true}, {"fromShielded", true}}), no_max},
           {payment(stranger(), " 1e3 "), "Invalid amount: 1e3"},
           {payment(stranger(), "1"),
            "Not enough spendable funds: this needs 1.00010000 BLT including the fee, 1.00000000 BLT is "
            "spendable."},
       })
    EXPECT_THAT(host_->call("send_preview", request), FailsWith(sentence));
  EXPECT_THAT(home_.log(), HasSubstr("ERROR send: failed, InvalidAmount: Invalid amount: 1e3\n"));
  EXPECT_THAT(host_->confirm(replaced), FailsWith(NO_LONGER_VALID));
  // Neither the failed requests nor the refused confirmation just before has used up the latest
  // preview.
  EXPECT_THAT(host_->confirm(latest), Succeeds());
}

TEST_F(PaymentRoad, ShieldMinedCoinsIntoSaplingThenMoveThemToOrchard) {
  node_.mine(1, host_->address("receive_address"));
  // Mined coins can be spent only once they are 100 blocks deep, so the first block's reward needs
  // these on top.
  node_.mine(100);
  EXPECT_EQ(host_->synced_with(node_)["sub"][2]["value"], "6.25000000 BLT");
  const Json shield = host_->ok("shield_preview");
  // Before NU1 the wallet shields into Sapling; after reach_nu1() the same funds can move on to
  // Orchard.
  EXPECT_EQ(shield["own_pool"], "sapling");
  const Json shielded = pay(shield);
  EXPECT_EQ(shielded["shielded"], shield["amount"]);
  EXPECT_EQ(shielded["moveSapling"], true);

  reach_nu1();
  // Quoted as typed: with a capital it would be another address.
  EXPECT_THAT(host_->call("send_preview", payment(stranger(), "1", {{"memo", "hi"}})),
              FailsWith(StartsWith(stranger() + " is a transparent address. ")));
  const Json move = host_->ok("move_to_orchard_preview");
  EXPECT_EQ(move["kind"], "move");
  EXPECT_EQ(pay(move)["orchard"], move["amount"]);

  EXPECT_THAT(host_->call("move_to_orchard_preview"),
              FailsWith("There are no spendable Sapling funds to move."));
  node_.fund(host_->address("receive_shielded_address"), 9000);
  EXPECT_THAT(
      host_->call("move_to_orchard_preview"),
      FailsWith("The Sapling funds left (0.00009000 BLT) are worth less than the fee to move them, and "
                "stay in Sapling."));
}

TEST_F(PaymentRoad, MinedCoinsArePaidUnshieldedOnlyWhenTheSettingsAllowIt) {
  node_.mine(1, host_->address("receive_address"));
  node_.mine(100);
  EXPECT_THAT(host_->call("send_preview", payment(stranger(), "1")), FailsWith(StartsWith("Not enough")));
  Json settings = test::own_node_settings(node_);
  settings["allowUnshieldedCoinbase"] = true;
  must(host_->set(settings));
  EXPECT_THAT(host_->call("send_preview", payment(stranger(), "1")), Succeeds());
  // The restart shows that the choice was saved. The host comes back with the wallet locked, hence
  // the unlock.
  restart();
  must(host_->unlock());
  EXPECT_EQ(host_->ok("wallet_overview")["spendable"], "6.25000000 BLT");
}

TEST_F(PaymentRoad, SendFromNotesWithAMemo) {
  reach_nu1();
  node_.fund(host_->address("receive_unified_address"), BLT);
  const Json preview =
      host_->ok("send_preview", payment(host_->address("receive_new_unified_address"), "0.25",
                                        {{"memo", " <b>é</b> "}, {"fromShielded", true}}));
  EXPECT_EQ(preview["kind"], "shielded");
  // The memo keeps its outer spaces and its markup, unlike the address and the amount, which are
  // trimmed.
  EXPECT_EQ(preview["memo"], " <b>é</b> ");
  EXPECT_EQ(preview["orchard_notes"], "1");
  // The payment goes to the wallet's own address, so only the fee leaves it: 1 − 0.0001 = 0.9999
  // BLT.
  EXPECT_EQ(pay(preview)["orchard"], "0.99990000 BLT");
  EXPECT_THAT(home_.log(), HasSubstr("INFO send (shielded): preview ok, kind shielded, amount 0.25000000"));
}

TEST_F(PaymentRoad, ImportedKeyIsSweptOrShieldedWithoutTheWalletsOtherCoins) {
  const std::string own = host_->address("receive_address");
  const std::string imported = host_->ok("import_key", {{"wif", std::string(" ") + test::TEST_WIF + "\n"}});
  const Json from{{"from", imported}};
  node_.fund(imported, BLT);
  const Json sweep = host_->ok("import_sweep_preview", from);
  EXPECT_EQ(sweep["to"], own);
  pay(sweep);
  EXPECT_EQ(node_.balance(own), BLT - 10'000);

  node_.fund(imported, 2 * BLT);
  reach_nu1();
  // The same sweep now goes to the unified address; before NU1 it went to the transparent one.
  EXPECT_EQ(host_->ok("import_sweep_preview", from)["to"], host_->address("receive_unified_address"));
  const Json shield = host_->ok("import_shield_preview", from);
  // The total is exactly what the imported address holds. The 0.9999 BLT from the first sweep, at
  // the wallet's own address, stays out of it.
  EXPECT_EQ(shield["total"], "2.00000000 BLT");
  EXPECT_EQ(pay(shield)["orchard"], shield["amount"]);
  EXPECT_EQ(node_.balance(imported), 0U);
  EXPECT_THAT(host_->call("import_shield_preview", {{"from", stranger()}}),
              FailsWith("Invalid address: " + stranger() + " is not an address of this wallet"));
}

/// Inside the test's own process, for the sake of the clock.
class ConfirmationTest : public testing::Test {
 protected:
  ConfirmationTest() {
    must(program_.set({"Regtest", "Custom", 0, "", node_.public_url()}));
    must(program_.restore());
    node_.fund(program_.address("receive_address"), BLT);
  }

  Json preview() { return program_.ok("send_preview", payment(stranger(), "0.1")); }

  // Members are built in this order and destroyed in reverse, so the clock given to the program
  // exists before it and outlives it.
  test::Home home_;
  TestNode node_{{.height = 1200}};
  test::HookedClock clock_;
  test::InProcess program_{clock_};
};

TEST_F(ConfirmationTest, RefusedTransactionFreesItsCoinsAndPromisesNothing) {
  for (const auto& [refusal, reason] : std::vector<std::pair<test::Fault, std::string>>{
           {fault::RpcError{-26, "bad-txns"}, "bad-txns"}, {fault::Http{413, "too big"}, "too big"}}) {
    node_.fail("sendrawtransaction", refusal);
    EXPECT_THAT(program_.confirm(preview()), FailsWith(AllOf(HasSubstr(reason), Not(HasSubstr("pending")))));
    // The full balance is spendable again after each refusal, which the next turn's preview also
    // relies on.
    EXPECT_EQ(program_.ok("wallet_overview")["spendable"], "1.00000000 BLT");
  }
  EXPECT_THAT(program_.log(), AllOf(HasSubstr("failed, Rpc: "), HasSubstr("failed, TooLarge: ")));
}

TEST_F(ConfirmationTest, UnconfirmedBroadcastIsToldAsPendingAndThenReallyPaid) {
  const std::string unconfirmed = "The node did not confirm the payment. ";
  // Grows by 0.1 BLT a turn, so a payment that was lost or made twice shows up in the balance
  // check.
  std::uint64_t paid = 0;
  for (const auto& [failure, opening] : std::vector<std::pair<test::Fault, std::string>>{
           {fault::Http{429}, "The node is busy and did not confirm the payment. It is saved"},
           {fault::HangUp{}, unconfirmed + "Could not reach the node. node unreachable: "},
           {fault::RpcResult{R"("abc")"}, unconfirmed + "Internal error: node returned txid abc, expected "},
       }) {
    // The fault stays until it is cleared, so the wallet's own resending cannot get through before
    // the notice is checked.
    node_.fail("sendrawtransaction", failure, TestNode::ALWAYS);
    // The notice groups digits, so the height is written as "1," and its last three digits: a node
    // at 1201 gives 1201 + 41 − 1000 = 242, hence 1,242. This holds for node heights from 1059 to
    // 1958.
    const std::string notice = fmt::format(
        " It is saved as pending, and the wallet sends it again by itself, so it may still be paid. "
        "Don't send it again. If it isn't mined by block 1,{}, it expires and its funds can be spent again.",
        node_.height() + 41 - 1000);
    EXPECT_THAT(program_.confirm(preview()), FailsWith(AllOf(StartsWith(opening), EndsWith(notice))));

    node_.clear_faults();
    program_.ok("node_retry");
    // The retry answers before the broadcast is certain to have arrived, so the test waits for the
    // mempool before mining.
    test::wait_until([&] { return !node_.mempool().empty(); }, "the second broadcast");
    node_.mine();
    EXPECT_EQ(node_.balance(stranger()), paid += BLT / 10);
  }
}

TEST_F(ConfirmationTest, RecordOfTheBroadcastIsOnTheDiskOnceTheWalletIsLockedRightAfterTheAnswer) {
  // A broadcast that the node may have taken keeps its raw transaction, for later passes to send again.
  node_.fail("sendrawtransaction", fault::HangUp{});
  EXPECT_THAT(program_.confirm(preview()), FailsWith(HasSubstr("It is saved as pending")));
  must(program_.call("lock_wallet"));

  // The file is read directly, not through the program, so a record held only in memory would not
  // pass.
  const auto body = must(brimlet::storage::read_encrypted_versioned(
                             home_.wallet_file(), platform::SecretString(test::TEST_PASSPHRASE)))
                        .body;
  const brimlet::wallet::WalletData data = must(brimlet::wallet::deserialize_wallet_data(body));
  ASSERT_EQ(data.pending.size(), 1U);
  EXPECT_NE(data.pending[0].raw_hex, "");
}

TEST_F(ConfirmationTest, WalletThatFellBehindSyncsAndSignsButAnOldPreviewIsStale) {
  // By the confirmation, what the wallet last heard from the node is too old, but the preview is not.
  program_.synced_with(node_);
  node_.stop();
  // The preview is made at 400 seconds with the node stopped and confirmed at 700. It is then 300
  // seconds old, while the wallet's last word from the node is at least 700 seconds old.
  clock_.seconds_ahead = 400;
  const Json recent = preview();
  clock_.seconds_ahead = 700;
  node_.start();
  EXPECT_THAT(program_.confirm(recent), Succeeds());
  EXPECT_THAT(program_.log(), Not(HasSubstr("ERROR")));

  node_.mine();
  const Json old = preview();
  // Ten minutes are 600 seconds, so this is just over the limit.
  clock_.seconds_ahead += 601;
  EXPECT_THAT(program_.confirm(old),
              FailsWith("Preview is stale: preview older than 10 minutes; preview again"));
}

}  // namespace
