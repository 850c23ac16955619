/*
 * Chooses coins for a payment or a sweep and sets the fee by their number. Both selectors sort the
 * coins largest first, cut the list to the input cap and pass the finished plan through
 * check_plan, which build_and_sign runs again before signing. Totals are summed in 128 bits and
 * narrowed before any 64-bit comparison or subtraction.
 */
#include "wallet/tx/selection.h"

#include <fmt/core.h>

#include <algorithm>
#include <limits>
#include <set>

#include "zcash/fee.h"
#include "zcash/transaction.h"

namespace brimlet::tx {
namespace {

/// The payment and its change fit within the grace actions, so only the inputs can raise the fee.
std::uint64_t fee_for(std::uint64_t inputs) {
  // The fee stays flat up to GRACE_ACTIONS inputs; beyond that, each input adds one MARGINAL_FEE.
  return zcash::MARGINAL_FEE * std::max(zcash::GRACE_ACTIONS, inputs);
}

std::uint64_t input_cap(std::uint64_t max_inputs) {
  // A request for 0 inputs becomes 1, and one for 500 becomes 150.
  return std::clamp<std::uint64_t>(max_inputs, 1, MAX_INPUTS);
}

// Sorts before it cuts, so the coins dropped are the smallest.
std::vector<Coin> largest(std::vector<Coin> coins, std::uint64_t most) {
  sort_coins(coins);
  if (coins.size() > most) coins.resize(most);
  return coins;
}

WalletError change_refusal(std::string_view reason, std::uint64_t more, std::uint64_t less) {
  return error::Refused{
      fmt::format("{} and no other input can be added; pay {} zats more (no change) or at least {} zats less",
                  reason, more, less)};
}

// Needs a change from 1 to 53 zats, or the subtraction would wrap. For a change of 20 it suggests
// paying 20 more, which leaves none, or 34 less, which brings it to 54.
WalletError dust_change_refusal(std::uint64_t change) {
  return change_refusal(fmt::format("the change would be below the dust limit of {} zats", DUST_LIMIT),
                        change, DUST_LIMIT - change);
}

}  // namespace

Result<std::uint64_t> narrowed(Total total) {
  if (total > std::numeric_limits<std::uint64_t>::max()) return fail(error::Internal{"overflow"});
  return static_cast<std::uint64_t>(total);
}

Result<TxPlan> select_at_most(std::vector<Coin> coins, std::uint64_t amount, std::uint64_t max_inputs) {
  // Bounding the amount first keeps the later sums of amount and fee from wrapping.
  if (amount > zcash::MAX_MONEY)
    return fail(error::InvalidAmount{fmt::format("{} zats is more than the money supply", amount)});
  if (amount < DUST_LIMIT) return fail(error::AmountBelowDust{amount, DUST_LIMIT});

  const std::uint64_t cap = input_cap(max_inputs);
  // Has to be read before the loop moves the coins away.
  const bool some_left_out = coins.size() > cap;

  TxPlan plan{.amount = amount, .fee = fee_for(0)};
  std::uint64_t total = 0;
  for (Coin& coin : largest(std::move(coins), cap)) {
    total = TRY(narrowed(Total{total} + coin.value));
    plan.inputs.push_back(std::move(coin));
    plan.fee = fee_for(plan.inputs.size());
    if (total < amount + plan.fee) continue;
    plan.change = total - amount - plan.fee;
    // Change of 1 to 53 zats is neither paid out nor added to the fee. The loop takes another coin
    // instead, which may lift the change to the limit even after a higher fee.
    if (plan.change == 0 || plan.change >= DUST_LIMIT) return check_and_keep_plan(std::move(plan));
  }

  const std::uint64_t needed = amount + plan.fee;
  // A surplus here is dust change left after the last coin, because the loop returns on any other.
  // An empty coin list has a total of 0 and ends in one of the refusals below.
  if (total > needed) return fail(dust_change_refusal(total - needed));
  if (some_left_out) return fail(error::TooManyInputs{cap});
  return fail(error::InsufficientFunds{needed, total});
}

Result<TxPlan> select_sweep_at_most(std::vector<Coin> coins, std::uint64_t max_inputs) {
  std::vector<Coin> inputs = largest(std::move(coins), input_cap(max_inputs));
  const std::uint64_t total = TRY(narrowed(total_value(inputs)));
  const std::uint64_t fee = fee_for(inputs.size());
  // Ensures that total - fee cannot wrap and that the swept amount is not dust. It also turns away
  // an empty list, whose total is 0.
  if (total < fee + DUST_LIMIT) return fail(error::InsufficientFunds{fee + DUST_LIMIT, total});
  return check_and_keep_plan({.inputs = std::move(inputs), .amount = total - fee, .fee = fee});
}

Result<void> check_plan(const TxPlan& plan) {
  if (plan.inputs.empty() || plan.inputs.size() > MAX_INPUTS) return fail(error::Internal{"bad input count"});
  if (total_value(plan.inputs) != Total{plan.amount} + plan.fee + plan.change)
    return fail(error::Internal{"plan does not balance"});
  if (plan.fee != fee_for(plan.inputs.size())) return fail(error::Internal{"fee is not the ZIP-317 fee"});
  if (plan.amount < DUST_LIMIT) return fail(error::AmountBelowDust{plan.amount, DUST_LIMIT});
  if (plan.change > 0 && plan.change < DUST_LIMIT)
    return fail(error::AmountBelowDust{plan.change, DUST_LIMIT});

  std::set<std::string> outpoints;
  // Compares outpoints, not whole coins, so two entries for one output are caught even if their
  // heights or values differ.
  for (const Coin& coin : plan.inputs)
    if (!outpoints.insert(coin.outpoint()).second) return fail(error::Internal{"duplicate input"});
  return {};
}

Result<TxPlan> check_and_keep_plan(TxPlan plan) {
  TRY(check_plan(plan));
  return plan;
}

WalletError remainder_refusal(std::uint64_t more, std::uint64_t less) {
  return change_refusal("the remainder does not pay the fee of a change output", more, less);
}

}  // namespace brimlet::tx
