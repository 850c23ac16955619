/*
 * Finds addresses and diversifier indexes for the keys a wallet can see with. The address lookups
 * take front() as the external key, which holds because PoolKeys lists that one first, and they
 * check absent() before it because the list may be empty.
 */
#include "wallet/viewkey/viewing_keys.h"

namespace brimlet::viewkey {

std::optional<zcash::Address<Orchard>> ViewingKeys::orchard_address(DiversifierIndex index) const {
  if (orchard.absent()) return std::nullopt;
  const auto found = orchard.ivks().front().key.find_address(index);
  if (!found) return std::nullopt;
  return found->address;
}

std::optional<ScopedIndex> ViewingKeys::orchard_index_of(const zcash::Address<Orchard>& address) const {
  // An absent pool has no keys to try, so it gives nothing too.
  for (const auto& [scope, key] : orchard.ivks())
    if (const auto index = key.index_of(address)) return ScopedIndex{*index, scope};
  return std::nullopt;
}

Result<zcash::IndexedAddress<Sapling>> ViewingKeys::sapling_address_from(DiversifierIndex start) const {
  if (start >= zcash::DIVERSIFIER_INDEX_END) return fail(error::Internal{"diversifier index"});
  if (sapling.absent()) return fail(error::WatchOnly{"this watch-only wallet has no Sapling key"});
  return TRY_OR(sapling.ivks().front().key.find_address(start), error::Internal{"no diversifier found"});
}

}  // namespace brimlet::viewkey
