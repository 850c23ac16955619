/*
 * Checks the fee rule and how a plan's payments and change are counted as outputs of each pool,
 * the counts that a fee is reckoned from.
 */
#include "wallet/shield/plan.h"

#include "tests/support/results.h"

namespace brimlet::shield {
namespace {

TEST(ShieldedFee, IsTheConventionalOneFromTheFirstBlockOn) {
  // Three inputs and a lone Sapling output, counted as two, make five actions of 5,000.
  EXPECT_EQ(must(zip317_fee(Network::Mainnet, 1, {.transparent_inputs = 3, .sapling_outputs = 1})), 25'000);
  EXPECT_THAT(zip317_fee(Network::Mainnet, 0, {}),
              FailsWith("internal error: fee: no Orchard bundle version for this branch"));
  // At 5,000 each these inputs cost 2,100,000,000,005,000 zats, one action more than the 21
  // million coins that can exist.
  EXPECT_THAT(zip317_fee(Network::Mainnet, 1, {.transparent_inputs = 420'000'000'001}),
              FailsWith(testing::StartsWith("internal error: fee: ")));
}

TEST(ShieldedPlan, CountsWhatReturnsToTheWalletAsOneOutput) {
  const Recipient sapling{.kind = Recipient::Kind::Sapling};
  // Change of 0 adds no output, whatever orchard_change says. Without a recipient the amount
  // itself returns to the wallet, to the pool that orchard_change picks.
  const std::pair<ShieldedPlan, PlanShape> cases[] = {
      {{.recipient = sapling, .amount = 5, .orchard_change = true}, {.sapling_outputs = 1}},
      {{.recipient = sapling, .amount = 5, .change = 1}, {.sapling_outputs = 2}},
      {{.amount = 5, .orchard_change = true}, {.orchard_outputs = 1}},
      {{.further_payments = {{Recipient{}, 9}}, .amount = 5},
       {.transparent_outputs = 1, .sapling_outputs = 1}},
  };
  for (const auto& [plan, shape] : cases) EXPECT_EQ(plan.shape(), shape);
}

}  // namespace
}  // namespace brimlet::shield
