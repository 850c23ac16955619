/*
 * Checks which inputs a shielded payment takes, what fee it pays and where its change goes, with
 * neither a node nor a wallet file involved. Plain numbers become coins and notes, go to the
 * planner with an era and a recipient, and the plan is turned back into numbers to compare. Two
 * tests pay a given amount, two spend what is held as a whole. The order within the lists is part
 * of what is compared, because the larger input must come first.
 */
#include "wallet/wallet/selection.h"

#include "tests/support/results.h"
#include "zcash/transaction.h"

namespace brimlet::wallet {
namespace {

using enum Recipient::Kind;
using shield::NoteRecKey;
using shield::ShieldedPlan;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::SizeIs;
using Values = std::vector<std::uint64_t>;

// The first two heights are neighbours on either side of NU1 and the third is the first block of
// NU2, so a limit that is off by one shows up as a wrong plan.
constexpr Era SAPLING_ERA{Network::Testnet, 16'528};
constexpr Era BOTH_POOLS{Network::Testnet, 16'529};
constexpr Era ORCHARD_ERA{Network::Testnet, 52'063};

// The position serves as the id, so coins of equal value still count as different inputs.
std::vector<tx::Coin> coins(const Values& values) {
  std::vector<tx::Coin> list;
  for (const std::uint64_t value : values)
    list.push_back({.txid = std::to_string(list.size()), .value = value});
  return list;
}

std::vector<NoteRecKey> notes(const Values& values) {
  std::vector<NoteRecKey> list;
  for (const std::uint64_t value : values) list.push_back({std::to_string(list.size()), value});
  return list;
}

/// The values in each list of inputs.
struct Inputs {
  Values coins, sapling, orchard;

  bool operator==(const Inputs&) const = default;
};

// Keeps the order of the plan: where {200'000, 70'000} is expected, the same notes the other way
// round fail.
Inputs inputs_of(const ShieldedPlan& plan) {
  Inputs inputs;
  for (const auto& coin : plan.coins) inputs.coins.push_back(coin.value);
  for (const auto& note : plan.sapling_notes) inputs.sapling.push_back(note.value);
  for (const auto& note : plan.orchard_notes) inputs.orchard.push_back(note.value);
  return inputs;
}

// Returns the bare result, because one test unwraps the plan and another expects a refusal.
Result<ShieldedPlan> select(const Era& era, const Inputs& held, Recipient::Kind kind, std::uint64_t amount) {
  return select_shielded_payments(era, {coins(held.coins), notes(held.sapling), notes(held.orchard)}, {kind},
                                  amount);
}

// The expected fees come to 5'000 per part, where a shielded pool in use counts as two parts or
// more and a transparent input or output as one. Paying 500'000 takes two Orchard notes, two
// Sapling notes and the coin: 2 + 2 + 1 parts cost 25'000, and 1'380'000 - 500'000 - 25'000 leaves
// 855'000.
TEST(ShieldedSelection, TakesTheLargestInputsOfTheRecipientsPoolFirst) {
  // The larger note stands second in both lists, so taking notes in the order given would fail.
  const Inputs mixed{{900'000}, {70'000, 200'000}, {60'000, 150'000}};
  const struct {
    Era era;
    Inputs held;
    Recipient::Kind recipient;
    std::uint64_t amount;
    Inputs spent;
    std::uint64_t fee, change;
    bool orchard_change;
  } cases[] = {
      {SAPLING_ERA, {.sapling = {110'000}}, Sapling, 100'000, {.sapling = {110'000}}, 10'000, 0, false},
      {SAPLING_ERA, {.sapling = {110'001}}, Sapling, 100'000, {.sapling = {110'001}}, 10'000, 1, false},
      {SAPLING_ERA, {.sapling = {200'000}}, Transparent, 54, {.sapling = {200'000}}, 15'000, 184'946, false},
      // From NU1 on change goes to Orchard, where it costs a bundle of its own.
      {BOTH_POOLS, {.sapling = {110'000}}, Sapling, 100'000, {.sapling = {110'000}}, 10'000, 0, true},
      {BOTH_POOLS, mixed, Sapling, 100'000, {.sapling = {200'000}}, 20'000, 80'000, true},
      {BOTH_POOLS, mixed, Sapling, 300'000, {{}, {200'000, 70'000}, {150'000}}, 20'000, 100'000, true},
      {BOTH_POOLS, mixed, Orchard, 100'000, {.orchard = {150'000}}, 10'000, 40'000, true},
      {BOTH_POOLS, mixed, Orchard, 300'000, {{}, {200'000}, {150'000, 60'000}}, 20'000, 90'000, true},
      {BOTH_POOLS,
       mixed,
       Orchard,
       500'000,
       {{900'000}, {200'000, 70'000}, {150'000, 60'000}},
       25'000,
       855'000,
       true},
      {ORCHARD_ERA, {.coins = {200'000}}, Orchard, 100'000, {.coins = {200'000}}, 15'000, 85'000, true},
  };
  for (const auto& c : cases) {
    // The row number is a difference of addresses, which works because the loop binds a reference
    // to the array element and not a copy.
    SCOPED_TRACE(&c - cases);
    const ShieldedPlan plan = must(select(c.era, c.held, c.recipient, c.amount));
    EXPECT_EQ(inputs_of(plan), c.spent);
    EXPECT_EQ(plan.fee, c.fee);
    EXPECT_EQ(plan.change, c.change);
    EXPECT_EQ(plan.orchard_change, c.orchard_change);
  }
}

TEST(ShieldedSelection, RefusesWhatItCannotPay) {
  // One note more than the 150 that are taken from one pool, as the spendable 15'000'000 in the
  // refusal below shows.
  const Values many(151, 100'000);
  // A note of 120'000 cannot pay 100'000: without change the fee is 10'000 and 10'000 is left
  // over, with change the fee is 20'000 and nothing is left to return. So the advice is 110'000,
  // or 99'999 with 1 zat of change. For 19'000'001, 150 Orchard and 51 Sapling notes are needed,
  // and 201 times 5'000 breaks the cap. In the last row 1 plus the largest 64-bit value does not
  // fit the sum.
  const struct {
    Inputs held;
    Recipient::Kind recipient;
    std::uint64_t amount;
    std::string refusal;
  } cases[] = {
      {{}, Orchard, 53, "amount 53 zats is below the dust threshold of 54 zats"},
      {{}, Orchard, zcash::MAX_MONEY + 1, "the payments add up to more than the money supply"},
      {{}, Transparent, 100, "a transparent recipient is a transparent address"},
      {{}, Orchard, 100, "need 10100 zats, spendable 0 zats"},
      {{.sapling = {120'000}}, Sapling, 100'000, "pay 10000 zats more (no change) or at least 1 zats less"},
      {{.orchard = many}, Orchard, 15'000'000, "need 15750000 zats, spendable 15000000 zats"},
      {{{}, many, many}, Orchard, 19'000'001, "fee 1005000 zats exceeds the safety cap of 1000000 zats"},
      {{{~0ULL}, {}, {1}}, Orchard, 100, "internal error: overflow"},
  };
  for (const auto& [held, recipient, amount, refusal] : cases)
    EXPECT_THAT(select(BOTH_POOLS, held, recipient, amount), FailsWith(HasSubstr(refusal)));
}

TEST(WholeSpend, PaysAllThatTheFeeLeavesIntoTheRightPool) {
  // The smallest coin that can be spent whole: after the fee of 15'000 it leaves 54, the dust
  // threshold.
  const auto least = coins({15'054});
  EXPECT_EQ(must(shield_plan(SAPLING_ERA, least)),
            (ShieldedPlan{.coins = least, .amount = 54, .fee = 15'000}));
  EXPECT_TRUE(must(shield_plan(BOTH_POOLS, least)).orchard_change);
  EXPECT_EQ(must(sweep_plan(BOTH_POOLS, least, {Sapling})),
            (ShieldedPlan{.recipient = Recipient{Sapling}, .coins = least, .amount = 54, .fee = 15'000}));

  const ShieldedPlan move = must(move_plan(BOTH_POOLS, {{"0b", 9'000}, {"0a", 9'000}, {"ff", 10'000}}));
  // Notes of equal value are ordered by id, so 0a precedes 0b although it was given second to it.
  EXPECT_THAT(move.sapling_notes,
              ElementsAre(NoteRecKey{"ff", 10'000}, NoteRecKey{"0a", 9'000}, NoteRecKey{"0b", 9'000}));
  EXPECT_EQ(move.amount, 28'000 - 25'000);

  Values many(151, 100'000);
  // The smaller coin comes first in the list, so cutting the list after 150 entries would keep it
  // and fail.
  many[0] = 99'999;
  EXPECT_EQ(inputs_of(must(shield_plan(ORCHARD_ERA, coins(many)))).coins, Values(150, 100'000));
  EXPECT_THAT(must(move_plan(BOTH_POOLS, notes(many))).sapling_notes, SizeIs(150));
}

// The three moves hold no notes, yet two of them name the era: that check comes before the one for
// funds.
TEST(WholeSpend, RefusesTooLittleAndTheWrongEra) {
  EXPECT_THAT(shield_plan(BOTH_POOLS, coins({15'053})),
              FailsWith("insufficient funds: need 15054 zats, spendable 15053 zats"));
  EXPECT_THAT(move_plan(BOTH_POOLS, {}), FailsWith("insufficient funds: need 1 zats, spendable 0 zats"));
  EXPECT_THAT(move_plan(SAPLING_ERA, {}),
              FailsWith(HasSubstr("moving to Orchard: Orchard payments start at")));
  EXPECT_THAT(move_plan(ORCHARD_ERA, {}),
              FailsWith("Brimlet Testnet is Orchard only from block 52063 (NU2): Sapling notes can no longer "
                        "be spent, so they cannot be moved"));
}

}  // namespace
}  // namespace brimlet::wallet
