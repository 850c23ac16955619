/*
 * Resets the scan state and computes the tip's Sapling and Orchard roots, both of which fail as
 * Internal until there is a tip.
 */
#include "wallet/storage/scan_state.h"

#include <algorithm>

namespace brimlet::sapling {
namespace {

constexpr const char* NOT_SCANNED = "not scanned";

}  // namespace

// Assigning a whole new value empties every field not named here, so whatever must outlive a
// rescan has to be listed.
void SaplingState::restart_at(std::uint32_t height) {
  *this = {.birthday = std::max(height, 1U),
           .next_diversifier = next_diversifier,
           .current_diversifier = current_diversifier};
}

Result<Bytes32> SaplingState::anchor() const {
  if (!tip) return fail(error::Internal{NOT_SCANNED});
  return TRY(sapling::tree_from_hex(tip->tree)).root();
}

Result<Bytes32> SaplingState::orchard_anchor() const {
  if (!tip) return fail(error::Internal{NOT_SCANNED});
  return TRY(orchard_pool::tree_from_hex(tip->orchard_tree)).root();
}

}  // namespace brimlet::sapling
