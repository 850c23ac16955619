/*
 * Builds and signs transparent transactions from a hand-written plan and reads the bytes back to
 * see whether they say what the plan says. The fixture holds a plan that balances, a payee, a
 * change key hash and a key lookup. Tests spoil one of these or move the block window and expect
 * the exact refusal. The reading back is tested the other way round: the bytes stay as signed and
 * the plan is altered.
 */
#include "wallet/tx/build.h"

#include "tests/support/results.h"

namespace brimlet::tx {
namespace {

// The last block before NU1 starts at 16529, and so the latest window in which a transparent
// payment can be built.
constexpr Window BEFORE_NU1{Network::Testnet, 16'528, 16'528};

class TransparentBuild : public testing::Test {
 protected:
  // The lookup knows a key for the address "ours" and for no other.
  Result<BuiltTransaction> build(const Window& window = BEFORE_NU1) const {
    return build_and_sign(window, plan, payee, change_hash, [&](const std::string& address) {
      return address == "ours" ? keys::SecretKey::from_bytes(Bytes32{7}) : std::nullopt;
    });
  }

  // Balanced: 100'000 in, and 60'000 + 10'000 + 30'000 out. The id has capital letters, which must
  // come back in lower case.
  TxPlan plan{
      .inputs = {{.txid = "01" + std::string(62, 'A'), .address = "ours", .value = 100'000, .vout = 3}},
      .amount = 60'000,
      .fee = 10'000,
      .change = 30'000};
  // A script hash gives the payment another kind of script than the change, so swapped outputs
  // would show.
  keys::TransparentAddress payee{keys::TransparentAddress::Kind::ScriptHash, {1}};
  std::optional<keys::Hash160> change_hash = keys::Hash160{2};
};

TEST_F(TransparentBuild, PaysThenReturnsChange) {
  const BuiltTransaction built = must(build());
  const zcash::Transaction tx = must(reparse(built.raw));

  EXPECT_EQ(tx.id.fmt(), built.txid);
  EXPECT_EQ(tx.branch_id, 0x01544C42);
  EXPECT_EQ(tx.expiry_height, 16'528);
  ASSERT_EQ(tx.inputs.size(), 1);
  EXPECT_EQ(outpoint_text(tx.inputs[0].prevout.txid.fmt(), tx.inputs[0].prevout.index),
            "01" + std::string(62, 'a') + ":3");
  EXPECT_THAT(tx.outputs, testing::ElementsAre(zcash::TxOut{60'000, payee.script()},
                                               zcash::TxOut{30'000, p2pkh_script({2})}));
}

TEST_F(TransparentBuild, IsOpenOnlyUnderTheFirstBranch) {
  const char* closed =
      "transparent payments are not allowed on Testnet from block 16529; pay a Sapling address";
  // A window that starts under the first branch but reaches 16529 is refused as well. On Mainnet
  // the first branch has no block at all, and height 0 has no branch id.
  const std::pair<Window, const char*> cases[] = {
      {{Network::Testnet, 16'529, 16'540}, closed},
      {{Network::Testnet, 16'500, 16'529}, closed},
      {{Network::Mainnet, 5, 45},
       "transparent payments are not allowed on Mainnet from block 1; pay a Sapling address"},
      {{Network::Testnet, 0, 40}, "internal error: unexpected branch id 0x0"},
  };
  for (const auto& [window, message] : cases) EXPECT_THAT(build(window), FailsWith(message));
}

TEST_F(TransparentBuild, NamesWhatItLacks) {
  // The faults pile up without being undone, and each new one is reported ahead of those before
  // it: a missing key before a bad id, a bad id before missing change.
  change_hash.reset();
  EXPECT_THAT(build(), FailsWith("internal error: change without change address"));
  plan.inputs[0].txid = "xyz";
  EXPECT_THAT(build(), FailsWith("internal error: bad txid xyz"));
  plan.inputs[0].address = "theirs";
  EXPECT_THAT(build(), FailsWith("internal error: no key for theirs"));
}

TEST_F(TransparentBuild, ReadingBackNoticesAnotherTransaction) {
  const Bytes raw = must(build()).raw;
  // Alters a copy of the plan and compares it with the given bytes, so the fixture's plan stays
  // intact between cases.
  const auto check = [&](ByteView bytes, auto change_plan) {
    TxPlan other = plan;
    change_plan(other);
    return reparse_check(bytes, other, payee, change_hash);
  };
  EXPECT_THAT(check(ByteView(raw).first(40), [](TxPlan&) {}),
              FailsWith(testing::StartsWith("internal error: reparse: ")));
  EXPECT_THAT(check(raw, [](TxPlan& p) { p.inputs.clear(); }),
              FailsWith("internal error: input count mismatch"));
  EXPECT_THAT(check(raw, [](TxPlan& p) { p.change = 0; }),
              FailsWith("internal error: output count mismatch"));
  EXPECT_THAT(check(raw, [](TxPlan& p) { ++p.amount; }),
              FailsWith("internal error: output mismatch after signing"));
  // Input values are not part of the transaction's bytes, so a wrong one shows only in the fee:
  // 100'001 less 90'000 is 10'001, not 10'000.
  EXPECT_THAT(check(raw, [](TxPlan& p) { ++p.inputs[0].value; }),
              FailsWith("internal error: fee mismatch after signing"));
}

}  // namespace
}  // namespace brimlet::tx
