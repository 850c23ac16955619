/*
 * Derives, shows and recognises the wallet's own shielded addresses. The current diversifier index
 * in the stored Sapling state selects the address that sapling_address and unified_address show,
 * with 0 as the start when none is stored. advance_diversifier is what moves that index forward
 * and saves it. The ownership check goes the other way, from a text to the receivers in it and
 * then to the viewing key of each pool.
 */
#include <fmt/core.h>

#include <algorithm>
#include <limits>

#include "wallet/orchard_pool/address.h"
#include "wallet/params.h"
#include "wallet/sapling/address.h"
#include "wallet/wallet/wallet.h"

namespace brimlet::wallet {
namespace {

using zcash::DiversifierIndex;

// With a coin type of 1, the pool "Sapling" gives m_Sapling/32'/1'/0'.
std::string account_path(std::string_view pool, Network network) {
  return fmt::format("m_{}/32'/{}'/0'", pool, params::coin_type(network));
}

AddressInfo shielded_info(AddressScope scope, std::string address, std::string_view accounts,
                          DiversifierIndex index) {
  AddressInfo info{
      .address = std::move(address), .path = fmt::format("{} d{}", accounts, index), .scope = scope};
  // An index beyond 32 bits does not fit the field, so it is left unset; the path still shows the
  // full number.
  if (index <= std::numeric_limits<std::uint32_t>::max()) info.index = static_cast<std::uint32_t>(index);
  return info;
}

AddressInfo sapling_address_info(Network network, DiversifierIndex index, const sapling::Address& address) {
  return shielded_info(AddressScope::Sapling, sapling::encode_address(network, address),
                       account_path("Sapling", network), index);
}

// Without a full viewing key for the pool the answer is false, even if the address does belong to
// the wallet.
template <class Pool>
bool owns(const viewkey::ViewingKeys& keys, const zcash::Address<Pool>& address) {
  const auto& key = keys.of<Pool>().full();
  return key && key->scope_of(address);
}

}  // namespace

bool Wallet::sapling_usable() const { return sapling_allowed() && !keys_.sapling.absent(); }

// Not every index gives a valid Sapling diversifier, so the search may end at a later index than
// it was given. Without usable Sapling the index is returned as it is.
Result<DiversifierIndex> Wallet::first_usable_index(DiversifierIndex index) const {
  if (!sapling_usable()) return index;
  return TRY(keys_.sapling_address_from(index)).index;
}

Result<AddressInfo> Wallet::sapling_address() const {
  if (!sapling_allowed()) return fail(era().no_sapling_addresses_refusal());
  const auto found = TRY(keys_.sapling_address_from(data_.sapling->current_diversifier.value_or(0)));
  return sapling_address_info(network(), found.index, found.address);
}

Result<AddressInfo> Wallet::unified_address() const {
  return shielded_unified_address(data_.sapling->current_diversifier.value_or(0));
}

Result<AddressInfo> Wallet::shielded_unified_address(DiversifierIndex index) const {
  std::string accounts = account_path("Orchard", network());
  std::optional<sapling::Address> sapling;
  if (sapling_usable()) {
    const auto found = TRY(keys_.sapling_address_from(index));
    // The Orchard receiver is derived from the index that Sapling found, so both receivers share
    // one index and the path names a single number.
    index = found.index;
    sapling = found.address;
    accounts += " + " + account_path("Sapling", network());
  }
  const auto orchard =
      TRY_OR(keys_.orchard_address(index),
             error::WatchOnly{
                 "this watch-only wallet has no Orchard key, so no unified address; use a Sapling address"});
  const std::string address = TRY(orchard_pool::encode_unified(network(), orchard, sapling));
  return shielded_info(AddressScope::Unified, address, accounts, index);
}

Result<DiversifierIndex> Wallet::advance_diversifier() {
  sapling::SaplingState& state = *data_.sapling;
  // With nothing stored, the address already on display is the one at the first usable index from
  // 0, so the new one has to come after it.
  const DiversifierIndex current =
      state.current_diversifier ? *state.current_diversifier : TRY(first_usable_index(0));
  // The larger of the two bounds keeps indexes from being handed out twice. With current 4 and
  // next 9 the search starts at 9; if 10 is the first usable index, current becomes 10 and next
  // becomes 11.
  const DiversifierIndex next = TRY(first_usable_index(std::max(current + 1, state.next_diversifier)));
  state.current_diversifier = next;
  state.next_diversifier = next + 1;
  TRY(save());
  return next;
}

Result<AddressInfo> Wallet::new_sapling_address() {
  // Checked before advancing, so a refusal uses up no index.
  if (!sapling_allowed()) return fail(era().no_sapling_addresses_refusal());
  TRY(advance_diversifier());
  return sapling_address();
}

// Answers with an empty string when the pool has no full viewing key, so callers must expect that.
std::string Wallet::own_shielded_address(OwnPool pool) const {
  if (pool == OwnPool::Sapling) {
    const auto& key = keys_.sapling.full();
    return key ? sapling::encode_address(network(), key->change_address()) : "";
  }
  const auto& key = keys_.orchard.full();
  return key ? orchard_pool::encode_address(network(), key->change_address()) : "";
}

bool Wallet::owns_shielded_address(std::string_view text) const {
  if (const auto address = sapling::decode_address(network(), text)) return owns(keys_, *address);
  const auto receivers = orchard_pool::decode_unified(network(), text).value_or(std::nullopt);
  // Without this, an address with only transparent receivers would pass the test below, where an
  // absent receiver counts as owned.
  if (!receivers || (!receivers->orchard && !receivers->sapling)) return false;
  // Anyone can put a receiver of the wallet and one of their own into one address.
  return (!receivers->orchard || owns(keys_, *receivers->orchard)) &&
         (!receivers->sapling || owns(keys_, *receivers->sapling));
}

}  // namespace brimlet::wallet
