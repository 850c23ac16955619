/*
 * Builds a real shielded transaction from one sound plan, then spoils one thing at a time and
 * expects the matching refusal. Holding supplies a key, a note and its witness for one pool, and
 * Attempt joins two of them with a plan, a block window and a prover. The first test spoils what
 * goes into the build; the second spoils the finished transaction, or the plan it is read back
 * against. Errors are compared by their endings, so a case must fail at the intended check and not
 * at an earlier one.
 */
#include "wallet/shield/build.h"

#include "tests/support/pool_account.h"
#include "tests/support/results.h"
#include "tests/support/sapling_parameters.h"
#include "wallet/orchard_pool/address.h"
#include "wallet/sapling/address.h"
#include "wallet/shield/verify.h"

namespace brimlet::shield {
namespace {

using test::PoolAccount;
using zcash::Orchard;
using zcash::Sapling;
using zcash::Scope;

constexpr Network NETWORK = Network::Testnet;
constexpr std::uint32_t NU1 = 16'529;
constexpr std::uint32_t NU2 = 52'063;
constexpr std::uint64_t NOTE_VALUE = 100'000;

/// A key with one note of change, the only leaf of its tree.
template <class Pool, class Record>
struct Holding {
  // The note goes to the change address, so its nullifier is derived with the internal scope.
  // Position 0 in that call is the place of the only leaf in the tree; the record would not match
  // its own note with another scope or position.
  Holding() {
    const auto viewing_key = key.full_viewing_key();
    const typename Pool::Note note{
        .recipient = viewing_key.change_address(), .value = NOTE_VALUE, .rseed = {9}};
    record = Record::create("aa", 0, 1, note, true, Pool::nullifier(note, viewing_key, Scope::Internal, 0),
                            zcash::NO_MEMO);
    witness(Pool::commitment(note));
  }

  // Sets witness and anchor together so that they agree. Called again with a foreign leaf, it
  // leaves a proof that is consistent in itself but belongs to another note, which is a different
  // failure from a wrong anchor.
  void witness(const zcash::TreeNode& only_leaf) {
    const zcash::IncrementalWitness<Pool> proof{.tree = {.left = only_leaf}};
    record.witness = storage::witness_hex(proof);
    anchor = proof.root();
  }

  NoteRecKey reference() const { return {record.nullifier, NOTE_VALUE}; }
  // Refers to the record by address, so the result must not outlive this object. Attempt asks for
  // it anew in each build, which is how a spoiled record or anchor reaches the builder.
  PoolFunds<Pool, Record> funds() const { return {key, {&record, 1}, anchor}; }

  zcash::SpendingKey<Pool> key = PoolAccount<Pool>(1).key;
  Record record;
  zcash::TreeNode anchor;
};

/// A sound plan that spends a coin and a note of each pool, and pays into both pools.
struct Attempt {
  // The callback returns the same secret key for whatever coin it is asked about.
  Result<tx::BuiltTransaction> build() const {
    const auto any_key = [](const std::string&) { return keys::SecretKey::from_bytes(Bytes32{7}); };
    return shield::build(window, sapling_allowed, plan, {any_key, sapling.funds(), orchard.funds()}, prover);
  }

  // Serializes the transaction again, so a change made to its fields is judged from the bytes. The
  // full viewing keys let the check read the shielded outputs and compare them with the plan.
  Result<void> verify(const zcash::Transaction& tx) const {
    return verify_built_transaction(NETWORK, window.target_height, sapling_allowed, zcash::serialize(tx),
                                    plan, sapling.key.full_viewing_key(), orchard.key.full_viewing_key());
  }

  Recipient& orchard_payee() { return *plan.recipient; }
  Recipient& sapling_payee() { return plan.further_payments[0].recipient; }

  // Both holdings must be declared before the plan, whose initializer calls their reference() and
  // needs finished nullifiers.
  Holding<Sapling, sapling::NoteRec> sapling;
  Holding<Orchard, orchard_pool::OrchardNoteRec> orchard;
  tx::Window window{NETWORK, NU1, NU1 + 40};
  bool sapling_allowed = true;
  const zcash::SaplingParameters* prover = &test::sapling_parameters();
  // The books balance at 300,000: three inputs of 100,000 against 200,000 for the Orchard payee,
  // 50,000 for the Sapling payee, 25,000 change and 25,000 fee. The fee is five ZIP-317 actions of
  // 5,000: one for the coin, two for Sapling, where a lone output counts as two, and two for
  // Orchard with its payment and change.
  ShieldedPlan plan{
      .recipient =
          Recipient{Recipient::Kind::Orchard,
                    must(orchard_pool::encode_unified(NETWORK, PoolAccount<Orchard>(2).address())), "6869"},
      .coins = {{.txid = std::string(64, 'a'), .value = NOTE_VALUE}},
      .sapling_notes = {sapling.reference()},
      .orchard_notes = {orchard.reference()},
      .further_payments = {{{Recipient::Kind::Sapling,
                             sapling::encode_address(NETWORK, PoolAccount<Sapling>(2).address()), "f6"},
                            50'000}},
      .amount = 200'000,
      .change = 25'000,
      .fee = 25'000,
      .orchard_change = true};
};

TEST(ShieldedBuild, RefusesBeforeItProvesAnything) {
  // Adding this twice adds 2^64, which wraps to nothing in 64 bits. The totals would still read
  // 300,000 on both sides, so the balance check has to notice the overflow itself.
  constexpr std::uint64_t HALF_RANGE = std::uint64_t{1} << 63;
  // Cases aimed at a later check keep the earlier ones satisfied. For the fee cap, coin and fee
  // both grow by 975,001, so the plan still balances and the fee lands at 1,000,001, one above the
  // cap. In the last case a zat moves from change to fee for the same reason.
  const std::pair<void (*)(Attempt&), const char*> cases[] = {
      {[](Attempt& a) { ++a.plan.coins[0].value; }, "shielded plan does not balance"},
      {[](Attempt& a) { a.plan.amount += HALF_RANGE, a.plan.change += HALF_RANGE; },
       "shielded plan does not balance"},
      {[](Attempt& a) { a.plan.coins[0].value += HALF_RANGE, a.plan.sapling_notes[0].value += HALF_RANGE; },
       "shielded plan does not balance"},
      {[](Attempt& a) {
         // Here inputs and outputs overflow by the same amount, so even exact sums would be equal;
         // the plan is refused all the same.
         a.plan.coins[0].value += HALF_RANGE, a.plan.sapling_notes[0].value += HALF_RANGE;
         a.plan.amount += HALF_RANGE, a.plan.change += HALF_RANGE;
       },
       "shielded plan does not balance"},
      {[](Attempt& a) { a.plan.coins[0].value += 975'001, a.plan.fee += 975'001; },
       "fee 1000001 zats exceeds the safety cap of 1000000 zats"},
      {[](Attempt& a) { a.window.expiry_height = NU1 - 1; }, "expiry before the target block"},
      {[](Attempt& a) { a.window.target_height = NU1 - 1; }, "no Orchard before the network upgrade NU1"},
      {[](Attempt& a) { a.sapling_allowed = false; }, "the payment would spend or create a Sapling note"},
      {[](Attempt& a) { a.window.expiry_height = NU2; },
       "at block 52063 could be mined where the network is Orchard only"},
      {[](Attempt& a) { a.prover = nullptr; }, "a Sapling spend or output needs the Sapling parameters"},
      {[](Attempt& a) { a.sapling.record.spent_in = "bb"; },
       "a shielded note is no longer spendable; preview again"},
      {[](Attempt& a) { a.sapling.anchor = zcash::empty_root<Sapling>(); },
       ": note witness does not match the anchor"},
      {[](Attempt& a) { ++a.orchard.record.value; }, "an Orchard note is no longer spendable; preview again"},
      {[](Attempt& a) { a.orchard.record.rseed[0] = '1'; }, "Orchard note does not match its nullifier"},
      {[](Attempt& a) { a.orchard.anchor = zcash::empty_root<Orchard>(); },
       "Orchard note witness does not match the anchor"},
      {[](Attempt& a) { a.orchard.witness({5}); }, "Orchard witness is not for this note"},
      {[](Attempt& a) { a.orchard_payee().address = "x"; }, "x has no Orchard receiver"},
      {[](Attempt& a) { a.sapling_payee().address = "x"; }, "invalid address: x"},
      {[](Attempt& a) { a.sapling_payee().memo = std::string(1026, '0'); }, "internal error: memo"},
      {[](Attempt& a) { --a.plan.change, ++a.plan.fee; }, "fee 25001 differs from ZIP-317 fee 25000"},
  };
  // The next test shows that this attempt builds when left alone, so each refusal here comes from
  // the change made to its copy.
  const Attempt sound;
  for (const auto& [spoil, ending] : cases) {
    Attempt attempt = sound;
    spoil(attempt);
    EXPECT_THAT(attempt.build(), FailsWith(testing::EndsWith(ending)));
  }
}

TEST(ShieldedBuild, ReadingBackNoticesEveryDepartureFromThePlan) {
  using Tx = zcash::Transaction;
  const std::pair<void (*)(Attempt&, Tx&), const char*> cases[] = {
      {[](Attempt& a, Tx&) { a.sapling_allowed = false; }, "a Sapling bundle on a network without Sapling"},
      {[](Attempt&, Tx& tx) { tx.expiry_height = NU2; }, "could be mined where the network is Orchard only"},
      {[](Attempt& a, Tx&) { a.window.target_height = NU1 - 1; }, "wrong version/branch"},
      {[](Attempt&, Tx& tx) { tx.inputs.clear(); }, "transparent input count mismatch"},
      {[](Attempt&, Tx& tx) { tx.outputs.push_back({1, {}}); }, "transparent outputs differ from the plan"},
      {[](Attempt& a, Tx& tx) {
         // The payee becomes a transparent address and the matching output is added, so the
         // outputs agree with the plan and only the rule against transparent outputs is left to
         // object.
         a.sapling_payee() = {.address = keys::encode_p2pkh(NETWORK, {})};
         tx.outputs.push_back({50'000, tx::p2pkh_script({})});
       },
       "transparent outputs after the shielded-only activation"},
      {[](Attempt&, Tx& tx) { tx.sapling->spends.clear(); }, "Sapling spends differ from the plan"},
      {[](Attempt& a, Tx& tx) {
         // Target, expiry and branch move together. With the target alone moved, as in an earlier
         // case, the branch check would answer first.
         a.window.target_height = tx.expiry_height = NU1 - 1;
         tx.branch_id = a.window.branch_at(NU1 - 1);
       },
       "an Orchard bundle before NU1"},
      {[](Attempt& a, Tx&) {
         // Notes, recipient and change each call for an Orchard bundle, so all three must go
         // before the plan expects none.
         a.plan.orchard_notes.clear(), a.plan.recipient.reset(), a.plan.orchard_change = false;
       },
       "unexpected Orchard bundle"},
      {[](Attempt& a, Tx&) { a.plan.orchard_notes[0].nullifier = "00"; },
       "Orchard spends differ from the plan"},
      {[](Attempt&, Tx& tx) { tx.orchard->anchor = zcash::empty_root<Orchard>(); },
       "Orchard spends with an empty anchor"},
      {[](Attempt&, Tx& tx) { tx.orchard.reset(); }, "the Orchard bundle is missing"},
      {[](Attempt& a, Tx&) { ++a.plan.further_payments[0].amount; }, "Sapling outputs differ from the plan"},
      {[](Attempt& a, Tx&) { std::swap(a.plan.amount, a.plan.change); },
       "Orchard outputs differ from the plan"},
      {[](Attempt&, Tx& tx) { tx.orchard->value_balance -= 30'000; },
       "fee after build is -5000, plan says 25000"},
  };
  const Attempt sound;
  // One build serves all the cases, since each spoils a copy of the reparsed transaction.
  const Tx built = must(tx::reparse(must(sound.build()).raw));
  // Stops the test here if the untouched transaction fails, because the refusals below would then
  // prove nothing.
  ASSERT_THAT(sound.verify(built), Succeeds());

  for (const auto& [spoil, ending] : cases) {
    Attempt attempt = sound;
    Tx tx = built;
    spoil(attempt, tx);
    EXPECT_THAT(attempt.verify(tx), FailsWith(testing::EndsWith(ending)));
  }
}

}  // namespace
}  // namespace brimlet::shield
