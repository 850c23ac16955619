/*
 * Pins down how coins are picked for a payment or a sweep, and which rules check_plan holds a
 * finished plan to. Coins go in from the largest down until they cover amount and fee without
 * leaving change that is dust. The fee depends on the number of inputs, so adding a coin can raise
 * the need: 10'000 zats for one or two inputs, then 5'000 more for the third.
 */
#include "wallet/tx/selection.h"

#include <limits>

#include "tests/support/results.h"
#include "zcash/transaction.h"

namespace brimlet::tx {
namespace {

using Values = std::vector<std::uint64_t>;

// The shared id with the position as output number keeps outpoints distinct even when values
// repeat.
std::vector<Coin> coins_of(const Values& values) {
  std::vector<Coin> coins;
  for (const std::uint64_t value : values)
    coins.push_back({.txid = "aa", .value = value, .vout = static_cast<std::uint32_t>(coins.size())});
  return coins;
}

// Larger values come first. Equal ones are ordered as text, which puts "aa:10" before "aa:2".
TEST(CoinOrder, IsByValueAndThenByOutpointText) {
  std::vector<Coin> coins = {{.txid = "aa", .value = 5, .vout = 2},
                             {.txid = "aa", .value = 5, .vout = 10},
                             {.txid = "bb", .value = 6, .vout = 0}};
  sort_coins(coins);
  EXPECT_THAT((std::array{coins[0].outpoint(), coins[1].outpoint(), coins[2].outpoint()}),
              testing::ElementsAre("bb:0", "aa:10", "aa:2"));
}

TEST(Selection, StopsAtTheFirstCountThatLeavesNoDust) {
  const struct {
    Values coins;
    std::size_t inputs;
    std::uint64_t fee, change;
  } cases[] = {
      {{110'000, 500}, 1, 10'000, 0},
      {{110'054}, 1, 10'000, 54},
      {{1'000, 110'030}, 2, 10'000, 1'030},
      {{20'000, 60'000, 40'000}, 3, 15'000, 5'000},
  };
  for (const auto& [coins, inputs, fee, change] : cases) {
    const TxPlan plan = must(select_at_most(coins_of(coins), 100'000, MAX_INPUTS));
    EXPECT_EQ(std::tuple(plan.inputs.size(), plan.amount, plan.fee, plan.change),
              std::tuple(inputs, 100'000, fee, change));
  }
}

TEST(Selection, SaysWhyItCannotPay) {
  const struct {
    Values coins;
    std::uint64_t amount, max_inputs;
    const char* message;
  } cases[] = {
      {{}, zcash::MAX_MONEY + 1, 150, "invalid amount: 2100000000000001 zats is more than the money supply"},
      {{}, 53, 150, "amount 53 zats is below the dust threshold of 54 zats"},
      {{}, 100, 150, "insufficient funds: need 10100 zats, spendable 0 zats"},
      {{110'053},
       100'000,
       150,
       "refused: the change would be below the dust limit of 54 zats and no other input can be added; "
       "pay 53 zats more (no change) or at least 1 zats less"},
      {{60'000, 60'000}, 100'000, 0, "too many inputs; at most 1 per transaction (sweep again for the rest)"},
      {Values(151, 10'000), 1'490'000, 1'000,
       "too many inputs; at most 150 per transaction (sweep again for the rest)"},
      {Values(150, 10'000), 1'490'000, 150, "insufficient funds: need 2240000 zats, spendable 1500000 zats"},
  };
  for (const auto& [coins, amount, max_inputs, message] : cases)
    EXPECT_THAT(select_at_most(coins_of(coins), amount, max_inputs), FailsWith(message));
}

TEST(Sweep, TakesTheLargestCoinsAndLeavesNoChange) {
  // The three largest make 90'000, less a fee of 15'000; the coin of 1 stays behind.
  const TxPlan plan = must(select_sweep_at_most(coins_of({1, 20'000, 30'000, 40'000}), 3));
  EXPECT_EQ(std::tuple(plan.inputs.size(), plan.amount, plan.fee, plan.change),
            std::tuple(3, 75'000, 15'000, 0));

  // The smallest sweep that works: after the fee exactly the dust limit of 54 remains.
  EXPECT_EQ(must(select_sweep_at_most(coins_of({10'054}), 150)).amount, 54);
  EXPECT_THAT(select_sweep_at_most(coins_of({10'053}), 150),
              FailsWith("insufficient funds: need 10054 zats, spendable 10053 zats"));
  EXPECT_THAT(select_sweep_at_most({}, 150),
              FailsWith("insufficient funds: need 10054 zats, spendable 0 zats"));
  // The sum of these two does not fit in 64 bits and must be reported, not wrapped to a small
  // total.
  EXPECT_THAT(select_sweep_at_most(coins_of({std::numeric_limits<std::uint64_t>::max(), 20'000}), 150),
              FailsWith("internal error: overflow"));
}

TEST(PlanCheck, RefusesEachBrokenRule) {
  const Coin coin{.txid = "aa", .value = 10'000};
  // In the third row amount, fee and change wrap around to exactly 10'999, so a plain sum would
  // seem to balance. The next one balances at 12'000, but three inputs cost 15'000. The last one
  // balances too, yet spends the same coin twice.
  const std::pair<TxPlan, const char*> cases[] = {
      {{}, "internal error: bad input count"},
      {{coins_of({11'001}), 1'000, 10'000, 0}, "internal error: plan does not balance"},
      {{coins_of({10'999}), 1'000, 10'000, std::numeric_limits<std::uint64_t>::max()},
       "internal error: plan does not balance"},
      {{coins_of({4'000, 4'000, 4'000}), 1'000, 10'000, 1'000}, "internal error: fee is not the ZIP-317 fee"},
      {{coins_of({11'020}), 1'000, 10'000, 20}, "amount 20 zats is below the dust threshold of 54 zats"},
      {{{coin, coin}, 10'000, 10'000, 0}, "internal error: duplicate input"},
  };
  for (const auto& [plan, message] : cases) EXPECT_THAT(check_plan(plan), FailsWith(message));
}

}  // namespace
}  // namespace brimlet::tx
