/*
 * Derives from a plan what the fee and the builder need: the sum of its inputs, its payments as
 * one list, and the count of inputs and outputs by pool.
 */
#include "wallet/shield/plan.h"

#include "wallet/params.h"
#include "wallet/tx/build.h"

namespace brimlet::shield {

tx::Total ShieldedPlan::input_value() const {
  return tx::total_value(coins) + tx::total_value(sapling_notes) + tx::total_value(orchard_notes);
}

// The first recipient leads, and `OutputWriter` adds outputs in this order. Without one, only the
// further payments are listed.
std::vector<PlannedPayment> ShieldedPlan::payments() const {
  std::vector<PlannedPayment> all;
  if (recipient) all.push_back({*recipient, amount});
  all.insert(all.end(), further_payments.begin(), further_payments.end());
  return all;
}

// One Orchard note that pays a Sapling address, with change kept in Orchard, gives one Orchard
// spend, one Sapling output and one Orchard output.
PlanShape ShieldedPlan::shape() const {
  PlanShape counts{.transparent_inputs = coins.size(),
                   .sapling_spends = sapling_notes.size(),
                   .orchard_spends = orchard_notes.size()};
  for (const PlannedPayment& payment : payments()) {
    switch (payment.recipient.kind) {
      case Recipient::Kind::Transparent: ++counts.transparent_outputs; break;
      case Recipient::Kind::Sapling: ++counts.sapling_outputs; break;
      case Recipient::Kind::Orchard: ++counts.orchard_outputs; break;
    }
  }
  if (own_amount() > 0) ++(orchard_change ? counts.orchard_outputs : counts.sapling_outputs);
  return counts;
}

Result<BundleSizes> bundle_sizes(Network network, std::uint32_t height, const PlanShape& shape) {
  if (params::branch_id_for(network, height) == Branch::Sprout)
    return fail(error::Internal{"fee: no Orchard bundle version for this branch"});
  return BundleSizes{shape.padded_sapling_outputs(), shape.padded_orchard_actions()};
}

Result<std::uint64_t> zip317_fee(Network network, std::uint32_t height, const PlanShape& shape) {
  // Called only for its refusal of a Sprout height; the sizes are dropped.
  TRY(bundle_sizes(network, height, shape));
  return tx::during("fee", zcash::zip317_fee(shape));
}

}  // namespace brimlet::shield
