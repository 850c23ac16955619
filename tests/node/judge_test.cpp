/*
 * Submits good and spoilt transactions to a TestNode and compares the reasons given, so a changed
 * message or order of checks breaks these tests. In the transparent cases spend() signs for a
 * coin: a change made before signing meets the other rules, one made afterwards meets the
 * signature check. The shielded cases prove a real spend, forge it piece by piece and then follow
 * it through mempool, chain and forks.
 */
#include "platform/crypto/ecdsa.h"
#include "tests/node/chain.h"
#include "tests/node/test_node.h"
#include "tests/node/unproven.h"
#include "tests/support/pool_account.h"
#include "tests/support/results.h"
#include "tests/support/sapling_parameters.h"
#include "wallet/sapling/address.h"
#include "zcash/block.h"
#include "zcash/builder.h"
#include "zcash/digest.h"

namespace test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;
using zcash::Orchard;
using zcash::Sapling;
using zcash::Transaction;

constexpr std::uint64_t FEE = 10'000;
constexpr std::uint64_t FUNDS = 5'000'000;

using Spoiler = std::function<void(Transaction&)>;

// Spoils a copy that is already signed, so the signatures are not made anew and the caller's
// transaction stays good for a later submission.
platform::Result<std::string> submit(
    TestNode& node, Transaction tx, const Spoiler& spoil = [](Transaction&) {}) {
  spoil(tx);
  return node.submit(serialize(tx));
}

/// Gives a transaction another id without touching what it spends.
void rename(Transaction& tx) { tx.expiry_height += 1'000; }

platform::SecretKey secret_key(std::uint8_t first_byte) {
  return platform::SecretKey::from_bytes(platform::Bytes32{first_byte}).value();
}

class TransparentJudge : public testing::Test {
 protected:
  /// A valid spend of the first output of `txid`, but for what `change` does to it before it is signed.
  Transaction spend(
      const std::string& txid, const Spoiler& change = [](Transaction&) {}, std::uint8_t signer = 1) {
    const zcash::TxOut coin = node.transaction(txid).value().outputs.at(0);
    Transaction tx{.branch_id = node.next_branch_id(),
                   .expiry_height = node.height() + 1,
                   .inputs = {{{zcash::TxId::parse(txid).value(), 0}}},
                   .outputs = {{coin.value - FEE, zcash::p2pkh_script({})}}};
    // Comes before the digests are taken, so the signatures cover the change and the refusal has
    // to come from another rule.
    change(tx);
    const auto digests = signature_digests(tx, std::vector(tx.inputs.size(), coin)).inputs;
    const platform::SecretKey key = secret_key(signer);
    for (std::size_t i = 0; i < digests.size(); ++i)
      tx.inputs[i].script = zcash::p2pkh_input_script(key.sign(digests[i]), key.public_key());
    return tx;
  }

  static constexpr std::uint32_t NU1 = 200;
  // Members are initialised in the order of declaration, and funding needs both the node and the
  // address. It ends up in block 1, so each test begins with 2 as the next block.
  TestNode node{{.nu1 = NU1}};
  const std::string address = *brimlet::sapling::script_address(
      brimlet::Network::Regtest, zcash::p2pkh_script(platform::hash160(secret_key(1).public_key())));
  const std::string funding = node.fund(address, FUNDS);
};

TEST_F(TransparentJudge, RefusesEachKindOfBadTransaction) {
  // Three outputs, two of them of 54, leave a fee of 10,000 - 108 = 9,892, and a single output of
  // 54 leaves 5,000,000 - 54 = 4,999,946. An output of 53 would leave too high a fee as well, but
  // the form is checked first.
  const std::pair<Spoiler, const char*> well_signed[] = {
      {[](Transaction& tx) { tx.branch_id = node::NU1_BRANCH; }, "wrong branch id 02544c42 for block 2"},
      {[](Transaction& tx) { tx.branch_id = 7; },
       "malformed transaction: invalid consensus branch id 0x00000007"},
      {[](Transaction& tx) { tx.expiry_height = 1; }, "expired at block 1"},
      {[](Transaction& tx) { tx.expiry_height = 500'000'000; }, "the expiry is no height"},
      {[](Transaction& tx) { tx.lock_time = 2; }, "not final before 2"},
      {[](Transaction& tx) { tx.inputs[0].prevout.index = 1; }, "missing or spent input"},
      {[](Transaction& tx) { tx.inputs.push_back(tx.inputs[0]); }, "input is spent twice"},
      {[](Transaction& tx) { tx.inputs[0].prevout = zcash::OutPoint::null(); },
       "a coinbase cannot be broadcast"},
      {[](Transaction& tx) { tx.outputs[0].value += 1; }, "fee 9999 is below 10000"},
      {[](Transaction& tx) { tx.outputs[0].value = FUNDS + FEE; }, "fee -10000 is below 10000"},
      {[](Transaction& tx) { tx.outputs.resize(3, {54, tx.outputs[0].script}); }, "fee 9892 is below 15000"},
      {[](Transaction& tx) { tx.outputs[0].value = 54; }, "fee 4999946 is absurdly high"},
      {[](Transaction& tx) { tx.outputs.clear(); }, "no outputs"},
      {[](Transaction& tx) { tx.outputs[0].value = 53; }, "dust output"},
      {[](Transaction& tx) { tx.outputs[0].script.pop_back(); }, "non-standard output script"}};
  for (const auto& [change, reason] : well_signed)
    EXPECT_THAT(submit(node, spend(funding, change)), FailsWith(reason));

  // Taking 1 from the output lifts the fee to 10,001, which passes, so it is the changed digest
  // that fails. The first script byte is the length of the signature push and so also the index of
  // its last byte, the hash type: a length of 71 leads to byte 71.
  const Spoiler after_signing[] = {[](Transaction& tx) { tx.outputs[0].value -= 1; },
                                   [](Transaction& tx) { tx.inputs[0].script[10] ^= 1; },
                                   [](Transaction& tx) { tx.inputs[0].script[tx.inputs[0].script[0]] = 2; },
                                   [](Transaction& tx) { tx.inputs[0].script.clear(); }};
  for (const Spoiler& spoil : after_signing)
    EXPECT_THAT(submit(node, spend(funding), spoil), FailsWith("bad signature of input 0"));
  EXPECT_THAT(submit(node, spend(funding, rename, 2)), FailsWith("bad signature of input 0"));

  const auto empty_version_1 = platform::Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_THAT(node.submit(empty_version_1), FailsWith("only version 5 transactions are accepted"));

  EXPECT_THAT(node.mempool(), IsEmpty());
  EXPECT_THAT(submit(node, spend(funding)), Succeeds());
}

TEST_F(TransparentJudge, ACoinIsSpentOnceUntilAForkFreesIt) {
  const Transaction tx = spend(funding);
  must(submit(node, tx));
  EXPECT_THAT(submit(node, tx), FailsWith("transaction already exists in mempool"));
  EXPECT_THAT(submit(node, spend(funding, rename)), FailsWith("input is spent twice"));
  node.mine();
  EXPECT_EQ(node.balance(address), 0);
  EXPECT_THAT(submit(node, tx), FailsWith("transaction already exists in the chain"));
  // The tip has moved, so this spend has another expiry, and thus another id, than the mined one.
  EXPECT_THAT(submit(node, spend(funding)), FailsWith("missing or spent input"));

  node.fork(1, 2, Orphans::BackToMempool);
  EXPECT_THAT(node.mempool(), IsEmpty()) << "the spend has expired meanwhile";
  EXPECT_EQ(node.balance(address), FUNDS);
  EXPECT_THAT(submit(node, spend(funding)), Succeeds());
}

TEST_F(TransparentJudge, ARewardNeedsAHundredConfirmations) {
  node.mine(1, address);
  const std::string reward =
      must(zcash::parse_block(node.raw_block(2), node::COIN_BRANCHES)).transactions.at(0).id.fmt();
  // The reward is in block 2 and the tip is now 100, so the next block gives it 101 - 2 = 99
  // confirmations; one more block makes it 100.
  node.mine(98);
  EXPECT_THAT(submit(node, spend(reward)), FailsWith("immature coinbase input"));
  node.mine();
  EXPECT_THAT(submit(node, spend(reward)), Succeeds());
}

TEST_F(TransparentJudge, PaymentsEndAtNu1) {
  // The tip is 198, so the payment is meant for block 199, the last before NU1. After one more
  // block the next is 200.
  node.mine_to_height(NU1 - 2);
  node.drop(must(submit(node, spend(funding))));
  node.mine();
  EXPECT_THAT(submit(node, spend(funding)), FailsWith("transparent outputs are closed from NU1"));
}

TEST(Judge, OrchardOpensAtNu1AndSaplingClosesAtNu2) {
  TestNode node({.nu1 = 2, .nu2 = 3});
  const auto verdict = [&](Transaction tx) {
    // Set anew for each attempt, as the branch is checked ahead of the pool rules and a stale one
    // would hide them.
    tx.branch_id = node.next_branch_id();
    return submit(node, tx);
  };
  EXPECT_THAT(verdict(foreign_transaction<Orchard>(2)), FailsWith("Orchard is not open before NU1"));
  node.mine();
  EXPECT_THAT(verdict(foreign_transaction<Orchard>(2)), FailsWith("unknown Orchard anchor"));
  // Three Sapling outputs make three actions, hence 15,000. Getting as far as the fee shows that
  // the pool is still open in block 2.
  EXPECT_THAT(verdict(foreign_transaction<Sapling>(3)), FailsWith("fee 0 is below 15000"));
  node.mine();
  EXPECT_THAT(verdict(foreign_transaction<Sapling>(3)), FailsWith("Sapling is closed from NU2"));
}

/// A really proved spend of a note that the node was given in its first block.
template <class Pool>
Transaction proven_spend(TestNode& node) {
  const PoolAccount<Pool> owner(1);
  const Transaction funding = unproven_transaction<Pool>({{owner.address(), FUNDS}});
  node.inject(funding);
  node.mine();
  const auto note = owner.received(Pool::outputs(*Pool::bundle(funding))).at(0).note;
  // The witness is made from the tree alone, so it is for the newest leaf: no commitment may join
  // the tree between the funding and this line.
  const zcash::IncrementalWitness<Pool> witness{.tree = node.tree<Pool>()};

  zcash::Builder builder({.branch_id = node.next_branch_id(),
                          .sapling_anchor = node.tree<Sapling>().root(),
                          .orchard_anchor = node.tree<Orchard>().root()});
  must(builder.add_spend(owner.key, note, witness.path()));
  // FEE pays for two actions, which fits because the built bundle has two outputs or actions; the
  // forgeries below rely on the second.
  must(builder.add_output<Pool>({owner.address(), FUNDS - FEE}));
  return must(std::move(builder).build(FEE, zcash::IS_SAPLING<Pool> ? &sapling_parameters() : nullptr));
}

std::vector<Spoiler> sapling_forgeries() {
  // Each change leaves the fee acceptable, even the last, which makes it 10,001, so the refusal
  // comes from verify_shielded. The second puts a proof that is valid for one output on another.
  return {[](Transaction& tx) { tx.sapling->spends[0].proof[60] ^= 1; },
          [](Transaction& tx) { tx.sapling->outputs[0].proof = tx.sapling->outputs[1].proof; },
          [](Transaction& tx) { tx.sapling->spends[0].signature[40] ^= 1; },
          [](Transaction& tx) { tx.sapling->binding_signature[40] ^= 1; },
          [](Transaction& tx) { tx.sapling->value_balance += 1; }};
}

std::vector<Spoiler> orchard_forgeries() {
  return {[](Transaction& tx) { tx.orchard->proof[4'000] ^= 1; },
          [](Transaction& tx) { tx.orchard->actions[1].signature[40] ^= 1; },
          [](Transaction& tx) { tx.orchard->binding_signature[40] ^= 1; },
          [](Transaction& tx) { tx.orchard->value_balance += 1; }};
}

template <class Pool>
class ShieldedJudge : public testing::Test {};
TYPED_TEST_SUITE(ShieldedJudge, BothPools, );

TYPED_TEST(ShieldedJudge, TakesOnlyATrueSpendOfAFreshNoteUnderAKnownAnchor) {
  const std::string pool(TypeParam::NAME);
  TestNode node({.nu1 = 1});
  const Transaction tx = proven_spend<TypeParam>(node);
  node.inject(foreign_transaction<TypeParam>(1));  // The anchor need not be the newest.
  node.mine();

  // Has to run before the good submission: a forged proof or signature does not change the id of a
  // version 5 transaction, so the answer would then be that it already exists.
  for (const Spoiler& forge : zcash::IS_SAPLING<TypeParam> ? sapling_forgeries() : orchard_forgeries())
    EXPECT_THAT(submit(node, tx, forge), FailsWith(StartsWith("bad shielded part: ")));
  const std::string txid = must(submit(node, tx));
  EXPECT_THAT(submit(node, tx, rename), FailsWith(pool + " nullifier is used already"));
  node.mine();
  EXPECT_THAT(submit(node, tx, rename), FailsWith(pool + " nullifier is used already"));

  // Replaces block 3, which held the spend. The anchor dates from block 1 and survives, so the
  // transaction may wait again.
  node.fork(1, 1, Orphans::BackToMempool);
  EXPECT_THAT(node.mempool(), ElementsAre(txid));
  // Replaces all three blocks, the one that funded the note too, and with it goes the anchor.
  node.fork(3, 4);
  EXPECT_THAT(node.mempool(), IsEmpty());
  EXPECT_THAT(submit(node, tx), FailsWith("unknown " + pool + " anchor"));
}

}  // namespace
}  // namespace test
