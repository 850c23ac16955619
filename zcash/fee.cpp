/*
 * Sums the larger side of each pool's shape after padding, and charges for at least the grace
 * actions.
 */
#include "zcash/fee.h"

#include <algorithm>

#include "zcash/transaction.h"

namespace zcash {
namespace {

constexpr std::uint64_t SMALLEST_BUNDLE = 2;
// With no more actions than this, the product in `zip317_fee` cannot pass MAX_MONEY.
constexpr std::uint64_t MAX_ACTIONS = MAX_MONEY / MARGINAL_FEE;

}  // namespace

std::uint64_t TxShape::padded_sapling_outputs() const {
  return has_sapling() ? std::max(sapling_outputs, SMALLEST_BUNDLE) : 0;
}

std::uint64_t TxShape::padded_orchard_actions() const {
  return has_orchard() ? std::max({orchard_spends, orchard_outputs, SMALLEST_BUNDLE}) : 0;
}

Result<std::uint64_t> zip317_fee(const TxShape& shape) {
  std::uint64_t actions = 0;
  for (const std::uint64_t part :
       {std::max(shape.transparent_inputs, shape.transparent_outputs),
        std::max(shape.sapling_spends, shape.padded_sapling_outputs()), shape.padded_orchard_actions()}) {
    // Compares by subtraction because the sum could wrap; `actions` never exceeds MAX_ACTIONS.
    if (part > MAX_ACTIONS - actions) return fail(Error{"the fee would exceed the money supply"});
    actions += part;
  }
  // 3 transparent inputs, 2 transparent outputs and 1 Orchard output make 3 + 0 + 2 = 5 actions:
  // 25000.
  return MARGINAL_FEE * std::max(actions, GRACE_ACTIONS);
}

}  // namespace zcash
