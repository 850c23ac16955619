/*
 * Builds plans that spend coins and notes, with fee, amount and change settled against each other.
 * select_shielded_payments grows a plan input by input and prices it again at each step, because
 * an added input can change both the fee and the pool of the change. The other three entry points
 * fix their inputs up front and let spend_whole derive the amount from what the fee leaves. Both
 * routes end in priced, which enforces the fee cap.
 */
#include "wallet/wallet/selection.h"

#include <algorithm>
#include <tuple>

#include "wallet/params.h"
#include "wallet/tx/selection.h"
#include "zcash/transaction.h"

namespace brimlet::wallet {
namespace {

using shield::NoteRecKey;
using shield::ShieldedPlan;
using Kind = Recipient::Kind;

// A move is limited by the number of its inputs alone, because that many always fit into a block.
constexpr std::uint64_t MAX_TRANSACTION_BYTES = 2'000'000;
// An upper estimate that grows by 352 bytes per spend on a fixed part of 11,440. Ten spends give
// 3,520 + 11,440 = 14,960 bytes. The assertion below holds up to 5,649 spends, so raising
// tx::MAX_INPUTS past that stops the build.
constexpr std::uint64_t move_bytes(std::uint64_t spends) {
  constexpr std::uint64_t FRAME = 512, SAPLING_SPEND = 352, SAPLING_OUTPUT = 948;
  constexpr std::uint64_t ORCHARD_FRAME = 2720, ORCHARD_ACTION = 3156, PADDED_COUNT = 2;
  return FRAME + SAPLING_SPEND * spends + ORCHARD_FRAME + (SAPLING_OUTPUT + ORCHARD_ACTION) * PADDED_COUNT;
}
static_assert(move_bytes(tx::MAX_INPUTS) <= MAX_TRANSACTION_BYTES);

// The swapped sides sort values downwards and, for equal values, nullifiers upwards. The tie-break
// makes the choice independent of the order in which the notes arrive.
bool note_order(const NoteRecKey& a, const NoteRecKey& b) {
  return std::tie(b.value, a.nullifier) < std::tie(a.value, b.nullifier);
}

// Sorting has to come before the cut, or the cut would drop arbitrary inputs instead of the
// smallest.
template <class Input, class Order>
std::vector<Input> largest(std::vector<Input> inputs, Order order) {
  std::ranges::sort(inputs, order);
  inputs.resize(std::min<std::size_t>(inputs.size(), tx::MAX_INPUTS));
  return inputs;
}

/// Adds the first of `offered` that is not taken yet; false when there is none.
template <class Input>
bool take_next(const std::vector<Input>& offered, std::vector<Input>& taken) {
  // The taken list is a prefix of the offered one, so its size is also the position of the next
  // input. This holds only while the list starts empty and is filled nowhere else.
  if (taken.size() == offered.size()) return false;
  taken.push_back(offered[taken.size()]);
  return true;
}

/// The recipient's pool comes first, because value that crosses between pools is visible to everyone.
bool take_next_input(const Candidates& offered, ShieldedPlan& plan) {
  if (plan.recipient->kind == Kind::Orchard && take_next(offered.orchard_notes, plan.orchard_notes))
    return true;
  // Coins come last, whatever the kind of the recipient.
  return take_next(offered.sapling_notes, plan.sapling_notes) ||
         take_next(offered.orchard_notes, plan.orchard_notes) || take_next(offered.coins, plan.coins);
}

// The answer depends on the notes chosen so far, so it must be asked again after each added input.
// An Orchard recipient alone does not decide it: once a Sapling note is in the plan, change can
// stay in Sapling as long as no Orchard note is spent and Sapling is not ending.
bool change_goes_to_orchard(const Era& era, const ShieldedPlan& plan) {
  const bool sapling_is_ending = era.orchard_open() && params::nu2_height(era.network);
  if (sapling_is_ending || !era.sapling_allowed() || !plan.orchard_notes.empty()) return true;
  return plan.recipient->kind == Kind::Orchard && plan.sapling_notes.empty();
}

Result<std::uint64_t> fee_of(const Era& era, const ShieldedPlan& plan) {
  return shield::zip317_fee(era.network, era.next_block, plan.shape());
}

// The plan is a copy, so the change of 1 only makes the fee count a change output and never
// reaches the caller.
Result<std::uint64_t> fee_with_change(const Era& era, ShieldedPlan plan) {
  plan.change = 1;
  return fee_of(era, plan);
}

Result<ShieldedPlan> priced(ShieldedPlan plan, std::uint64_t fee) {
  if (fee > tx::FEE_CAP) return fail(error::FeeCapExceeded{fee, tx::FEE_CAP});
  plan.fee = fee;
  return plan;
}

/// Completes a plan that has its inputs and its destination: the amount is all that the fee leaves.
Result<ShieldedPlan> spend_whole(const Era& era, ShieldedPlan plan) {
  if (plan.coins.empty() && plan.sapling_notes.empty()) return fail(error::InsufficientFunds{1, 0});
  const std::uint64_t total = TRY(tx::narrowed(plan.input_value()));
  plan.amount = tx::DUST_LIMIT;  // Any amount will do to make the output count.
  const std::uint64_t fee = TRY(fee_of(era, plan));
  // Passing this check also means that the subtraction below cannot wrap and that the amount is at
  // least the dust limit.
  if (total < fee + tx::DUST_LIMIT) return fail(error::InsufficientFunds{fee + tx::DUST_LIMIT, total});
  plan.amount = total - fee;
  return priced(std::move(plan), fee);
}

}  // namespace

Result<ShieldedPlan> select_shielded_payments(const Era& era, Candidates candidates,
                                              const Recipient& recipient, std::uint64_t amount) {
  if (amount < tx::DUST_LIMIT) return fail(error::AmountBelowDust{amount, tx::DUST_LIMIT});
  if (amount > zcash::MAX_MONEY)
    return fail(error::InvalidAmount{"the payments add up to more than the money supply"});
  if (recipient.kind == Kind::Transparent && era.shielded_only())
    return fail(era.transparent_refusal("a transparent recipient"));

  const Candidates offered{largest(std::move(candidates.coins), tx::coin_order),
                           largest(std::move(candidates.sapling_notes), note_order),
                           largest(std::move(candidates.orchard_notes), note_order)};
  ShieldedPlan plan{.recipient = recipient, .amount = amount};
  while (true) {
    // Must be set before the fees are asked for, since they are computed from the shape of the
    // plan.
    plan.orchard_change = change_goes_to_orchard(era, plan);
    const std::uint64_t selected = TRY(tx::narrowed(plan.input_value()));
    const std::uint64_t exact = amount + TRY(fee_of(era, plan));
    const std::uint64_t before_change = amount + TRY(fee_with_change(era, plan));

    // Say the amount is 100 and the fee is 10 without change and 15 with it. Inputs of 110 pay
    // exactly, and inputs of 120 leave 5 as change. Inputs of 112 fit neither case, so another
    // input is taken. If none is left, the refusal reports the remainder of 2 and the 4 that are
    // missing to reach 116, the least that leaves change.
    if (selected == exact) return priced(std::move(plan), exact - amount);
    if (selected > before_change) {
      plan.change = selected - before_change;
      return priced(std::move(plan), before_change - amount);
    }
    if (take_next_input(offered, plan)) continue;
    if (selected > exact) return fail(tx::remainder_refusal(selected - exact, before_change + 1 - selected));
    return fail(error::InsufficientFunds{before_change, selected});
  }
}

// The plan has no recipient, so the destination is given by orchard_change alone.
Result<ShieldedPlan> shield_plan(const Era& era, std::vector<tx::Coin> coins) {
  const bool to_orchard = era.orchard_open();
  if (!to_orchard && !era.sapling_allowed()) return fail(era.orchard_start_refusal("shielding"));
  return spend_whole(era, {.coins = largest(std::move(coins), tx::coin_order), .orchard_change = to_orchard});
}

Result<ShieldedPlan> sweep_plan(const Era& era, std::vector<tx::Coin> coins, const Recipient& recipient) {
  return spend_whole(era, {.recipient = recipient,
                           .coins = largest(std::move(coins), tx::coin_order),
                           .orchard_change = recipient.kind == Kind::Orchard});
}

Result<ShieldedPlan> move_plan(const Era& era, std::vector<NoteRecKey> sapling_notes) {
  if (!era.sapling_allowed()) return fail(era.sapling_move_refusal());
  if (!era.orchard_open()) return fail(era.orchard_start_refusal("moving to Orchard"));
  return spend_whole(
      era, {.sapling_notes = largest(std::move(sapling_notes), note_order), .orchard_change = true});
}

}  // namespace brimlet::wallet
