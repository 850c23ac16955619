/*
 * Pays from real keys and notes through the transaction builder and checks that the verifier
 * accepts the result and refuses changed copies of it. Funds makes two spendable notes in one
 * pool, together with a tree holding them; its pay hands them to a Builder, and its expect_paid
 * later looks for the payment in the finished transaction as the recipient and the payer would.
 * Built transactions are serialized and parsed again before they are inspected, so the checks
 * cover the encoding too. The remaining tests cover balance, early refusals and the fee rule.
 */
#include "zcash/builder.h"

#include <functional>

#include "platform/crypto/hash.h"
#include "tests/support/pool_account.h"
#include "tests/support/sapling_parameters.h"
#include "tests/support/signatures.h"
#include "zcash/digest.h"
#include "zcash/verifier.h"
#include "zcash/witnessed_tree.h"

namespace zcash {
namespace {

using test::PoolAccount;
using testing::HasSubstr;
using testing::StartsWith;

constexpr std::uint32_t BRANCH = 0x02544C42;
constexpr std::uint64_t NOTE_VALUE = 100'000;
constexpr std::uint64_t COIN_VALUE = 80'000;
constexpr TransparentAddress PAYEE{TransparentAddress::Kind::ScriptHash, {7}};

platform::SecretKey coin_key(std::uint8_t byte) {
  return platform::SecretKey::from_bytes(Bytes(32, byte)).value();
}

TxOut coin_of(const platform::SecretKey& key) {
  return {COIN_VALUE, p2pkh_script(platform::hash160(key.public_key()))};
}

// Everything asserted on the result has been through the wire format. BRANCH is handed to the
// parser as a list of one, the only branch it may accept.
Transaction read_back(const Transaction& tx) { return must(parse_transaction(serialize(tx), {&BRANCH, 1})); }

/// An account with a note in each scope, external first, and someone to pay.
template <class Pool>
struct Funds {
  // The payee's output comes first, so the owner's notes are leaves 1 and 2 and their positions
  // differ from zero and from each other.
  Funds() {
    const std::vector<Payment<Pool>> payments{{payee.address(), 1},
                                              {owner.address(Scope::External), NOTE_VALUE},
                                              {owner.address(Scope::Internal), NOTE_VALUE}};
    const auto outputs = Pool::unproven_outputs(payments);
    WitnessedTree<Pool> tree;
    std::vector<WitnessId> witnesses;
    for (const auto& output : outputs) {
      must(tree.append(output.commitment));
      // A witness can be asked for only while its leaf is the last one, so this must follow each
      // append directly. The ids end up in step with the outputs, which lets opened.output index
      // them below.
      witnesses.push_back(tree.witness_last_leaf().value());
    }
    for (const auto& opened : owner.received(outputs)) {
      notes.push_back(opened.note);
      // Taken after all appends, so that both paths lead to the final root, the one kept as the
      // anchor. A path taken inside the loop above would lead to an older root.
      paths.push_back(tree.witness(witnesses[opened.output]).path());
    }
    anchor = tree.tree().root();
  }

  /// Spends both notes and pays `value` with a memo.
  void pay(Builder& builder, std::uint64_t value) const {
    for (std::size_t i = 0; i < notes.size(); ++i) must(builder.add_spend(owner.key, notes[i], paths[i]));
    // The external ovk goes in with the payment because expect_paid recovers the output with that
    // same key.
    must(builder.add_output(Payment<Pool>{payee.address(), value, MEMO, owner.fvk.ovk(Scope::External)}));
  }

  void expect_paid(const Transaction& tx, std::uint64_t value) const {
    const auto& bundle = Pool::bundle(tx).value();
    // What leaves the pool is what was spent less what was paid: 200,000 - 150,000 = 50,000 for
    // the Sapling payment of the large test.
    EXPECT_EQ(bundle.value_balance, 2 * NOTE_VALUE - value);

    std::vector<Bytes32> shown;
    for (const auto& spend : Pool::spends(bundle)) shown.push_back(spend.nullifier);
    // The match ignores order, so it holds however the builder arranges the spends. Each note
    // needs its own scope and position here, or the nullifier would be another one.
    EXPECT_THAT(shown, testing::UnorderedElementsAre(
                           Pool::nullifier(notes[0], owner.fvk, Scope::External, paths[0].position),
                           Pool::nullifier(notes[1], owner.fvk, Scope::Internal, paths[1].position)));

    const auto outputs = Pool::outputs(bundle);
    EXPECT_EQ(outputs.size(), 2) << "one of them padding";
    const auto received = payee.received(outputs);
    // Fatal, because the lines below index the first element.
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].note.value, value);
    EXPECT_EQ(received[0].memo, MEMO);
    // The index comes from the opened note, as the padding output may stand before the real one.
    EXPECT_TRUE(Pool::recover(owner.fvk.ovk(Scope::External), outputs[received[0].output]));
  }

  static constexpr MemoBytes MEMO{'h', 'i'};
  PoolAccount<Pool> owner{1};
  PoolAccount<Pool> payee{2};
  // notes and paths are in step: index 0 is the external note with its path, index 1 the internal
  // one.
  std::vector<typename Pool::Note> notes;
  std::vector<MerklePath> paths;
  TreeNode anchor{};
};

// One change to a valid transaction. The verifier's error must begin with refused_by, and what
// labels a failed case.
struct Tampering {
  const char* what;
  const char* refused_by;
  std::function<void(Transaction&)> apply;
};

// The indexes 1 exist because each bundle of the test has two spends and two outputs, or two
// actions. Changing a transparent output breaks no shielded field, but it changes the digest the
// shielded signatures cover, and the Sapling failure is the one reported.
const Tampering TAMPERINGS[] = {
    {"spend proof", "Sapling", [](Transaction& tx) { tx.sapling->spends[1].proof[100] ^= 1; }},
    // The sign bit leaves a valid point, so only the pairing can tell.
    {"output proof", "Sapling", [](Transaction& tx) { tx.sapling->outputs[1].proof[0] ^= 0x20; }},
    {"spend signature", "Sapling", [](Transaction& tx) { tx.sapling->spends[1].signature[40] ^= 1; }},
    {"binding signature", "Sapling", [](Transaction& tx) { tx.sapling->binding_signature[40] ^= 1; }},
    {"value balance", "Sapling", [](Transaction& tx) { tx.sapling->value_balance ^= 1; }},
    {"point off the curve", "Sapling", [](Transaction& tx) { tx.sapling->spends[0].rk = test::ALL_ONES; }},
    {"transparent output", "Sapling", [](Transaction& tx) { tx.outputs[0].value ^= 1; }},
    {"proof", "Orchard", [](Transaction& tx) { tx.orchard->proof.end()[-20] ^= 1; }},
    {"longer proof", "Orchard", [](Transaction& tx) { tx.orchard->proof.push_back(0); }},
    {"action signature", "Orchard", [](Transaction& tx) { tx.orchard->actions[1].signature[40] ^= 1; }},
    {"binding signature", "Orchard", [](Transaction& tx) { tx.orchard->binding_signature[40] ^= 1; }},
};

TEST(Builder, ATransactionOfAllThreeKindsVerifiesUntilAByteOfItChanges) {
  const Funds<Sapling> sapling;
  const Funds<Orchard> orchard;
  const SaplingParameters& parameters = test::sapling_parameters();
  // A transaction does not carry the amount and script of the coins it spends, yet the digests
  // cover them, so they are passed beside it.
  const std::vector spent{coin_of(coin_key(1))};

  Builder builder({BRANCH, 500, sapling.anchor, orchard.anchor});
  must(builder.add_transparent_input(coin_key(1), {{{9}}, 3}, COIN_VALUE));
  must(builder.add_transparent_output(PAYEE, 135'000));
  sapling.pay(builder, 150'000);
  orchard.pay(builder, 170'000);
  // In: 80,000 + 200,000 + 200,000 = 480,000. Out: 135,000 + 150,000 + 170,000 = 455,000. The
  // difference is also the fee for five actions at 5,000: one transparent and two in each pool.
  EXPECT_EQ(must(builder.fee()), 25'000);
  const Transaction built = must(std::move(builder).build(25'000, &parameters));

  const Transaction tx = read_back(built);
  EXPECT_EQ(tx.id, built.id);
  // Fatal, since a refusal of the changed copies below means nothing unless the unchanged
  // transaction passes.
  ASSERT_THAT(verify_shielded(tx, spent, &parameters), Succeeds());
  sapling.expect_paid(tx, 150'000);
  orchard.expect_paid(tx, 170'000);
  // The length of a proof over two actions: 2720 + 2 * 2272.
  EXPECT_EQ(tx.orchard->proof.size(), 7264);
  EXPECT_EQ(tx.orchard->flags, 3);

  for (const auto& [what, refused_by, apply] : TAMPERINGS) {
    Transaction changed = tx;
    apply(changed);
    EXPECT_THAT(verify_shielded(changed, spent, &parameters), FailsWith(StartsWith(refused_by))) << what;
  }

  // Under the digest that was signed, so that the binding signature alone has to notice.
  const Bytes32 digest = signature_digests(tx, spent).shielded;
  Transaction inflated = tx;
  ++inflated.sapling->value_balance;
  ++inflated.orchard->value_balance;
  // The bundles are checked one by one with the old digest. verify_shielded would work out a new
  // digest from the raised balances, and the other signatures would fail as well.
  EXPECT_FALSE(verify_bundle(*inflated.sapling, digest, parameters));
  EXPECT_FALSE(verify_bundle(*inflated.orchard, digest, BRANCH));
}

TEST(Builder, SignsEachTransparentInputWithItsOwnKey) {
  const std::vector keys{coin_key(1), coin_key(2)};
  Builder builder({.branch_id = BRANCH, .expiry_height = 500});
  for (std::uint32_t i = 0; i < keys.size(); ++i)
    must(builder.add_transparent_input(keys[i], {{}, i}, COIN_VALUE));
  must(builder.add_transparent_output(PAYEE, 150'000));

  // No parameters are passed, as there is no Sapling part to prove. The sums are 2 * 80,000 =
  // 150,000 + 10,000.
  const Transaction tx = read_back(must(std::move(builder).build(10'000)));
  EXPECT_EQ(tx.expiry_height, 500);
  EXPECT_THAT(tx.outputs, testing::ElementsAre(TxOut{150'000, PAYEE.script()}));
  EXPECT_FALSE(tx.sapling || tx.orchard);

  // The coins must stand in the order of the inputs, because digests.inputs is matched to keys by
  // index.
  const auto digests = signature_digests(tx, std::vector{coin_of(keys[0]), coin_of(keys[1])});
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const ByteView script = tx.inputs.at(i).script;
    // The script starts with a push whose length byte counts the signature and one byte of hash
    // type. With a length of 71, the signature is the 70 bytes from offset 1.
    const ByteView signature = script.subspan(1, script[0] - 1);  // Without its hash type.
    EXPECT_TRUE(test::verify_signature(keys[i].public_key(), digests.inputs[i], signature)) << i;
  }
}

TEST(Builder, RefusesToLoseOrInventMoney) {
  const auto build = [](std::uint64_t paid, std::uint64_t fee) {
    Builder builder({.branch_id = BRANCH});
    must(builder.add_transparent_input(coin_key(1), {}, COIN_VALUE));
    must(builder.add_transparent_output(PAYEE, paid));
    return std::move(builder).build(fee);
  };
  EXPECT_THAT(build(70'000, 10'000), Succeeds());
  // One unit left over is refused just like one unit short; it is not added to the fee.
  EXPECT_FALSE(build(69'999, 10'000));
  EXPECT_FALSE(build(70'001, 10'000));
  // 80,001 + (2^64 - 1) wraps to 80,000, exactly the value of the coin.
  EXPECT_FALSE(build(COIN_VALUE + 1, UINT64_MAX)) << "balances only if the sum wraps";
  EXPECT_FALSE(Builder({}).add_transparent_output(PAYEE, MAX_MONEY + 1));
  // Nothing in and nothing out does balance, but a transaction without parts is refused all the
  // same.
  EXPECT_FALSE(Builder({}).build(0));
}

template <class Pool>
class BuilderSpends : public testing::Test {};
TYPED_TEST_SUITE(BuilderSpends, test::BothPools, );

TYPED_TEST(BuilderSpends, AreRefusedWhenNoProofCouldHold) {
  const Funds<TypeParam> funds;
  const auto& note = funds.notes[0];
  // The same root serves as the anchor of both pools, so one line fits either type parameter.
  Builder builder({BRANCH, 500, funds.anchor, funds.anchor});
  EXPECT_THAT(builder.add_spend(funds.payee.key, note, funds.paths[0]),
              FailsWith("the note is not the key's"));
  // The path belongs to the other note, so together with this one it leads to a root that is not
  // the anchor. The pattern leaves out the first letter to match it in either case.
  EXPECT_THAT(builder.add_spend(funds.owner.key, note, funds.paths[1]), FailsWith(HasSubstr("nchor")));
  EXPECT_THAT(Builder({}).add_spend(funds.owner.key, note, funds.paths[0]), FailsWith(HasSubstr("has no")));
}

TEST(Builder, SaplingPartsNeedTheParameters) {
  const Funds<Sapling> funds;
  Builder builder({.branch_id = BRANCH, .sapling_anchor = funds.anchor});
  // 190,000 and the fee of 10,000 use up both notes, so the balance is right and the missing
  // parameters are all that can fail. Adding the parts works without them; build needs them.
  funds.pay(builder, 190'000);
  EXPECT_THAT(std::move(builder).build(10'000), FailsWith(HasSubstr("parameters")));
}

TEST(Fee, CountsPaddedActionsOfEveryPool) {
  // The fee is 5,000 per action and at least two actions. Transparent parts count as the larger of
  // inputs and outputs, and a pool in use counts as at least two: one transparent output and one
  // Sapling spend make 1 + 2 = 3, so 15,000. The last case lands exactly on MAX_MONEY:
  // 420,000,000,000 * 5,000.
  const std::pair<TxShape, std::uint64_t> cases[] = {
      {{}, 10'000},
      {{.transparent_inputs = 5, .transparent_outputs = 1}, 25'000},
      {{.transparent_inputs = 1, .transparent_outputs = 7}, 35'000},
      {{.transparent_outputs = 1, .sapling_spends = 1}, 15'000},
      {{.sapling_spends = 3, .sapling_outputs = 1, .orchard_outputs = 1}, 25'000},
      {{.orchard_spends = 3, .orchard_outputs = 1}, 15'000},
      {{.transparent_inputs = 420'000'000'000}, MAX_MONEY},
  };
  for (const auto& [shape, fee] : cases) EXPECT_EQ(must(zip317_fee(shape)), fee);
  EXPECT_FALSE(zip317_fee({.transparent_inputs = 420'000'000'001}));
  // 2 + UINT64_MAX would wrap to 1 and yield the minimum fee, so the sum itself has to be checked.
  EXPECT_FALSE(zip317_fee({.transparent_inputs = 2, .orchard_spends = UINT64_MAX}));
}

}  // namespace
}  // namespace zcash
