/*
 * Checks and derives keys and addresses by handing their encodings to the crate. Bytes from a
 * caller become a value only after the crate has accepted them; otherwise the caller gets nothing,
 * or an error in the case of a seed. Methods of an existing value can therefore use `expect`,
 * which panics on a failure. Derivation runs from the seed to the spending key, the full viewing
 * key, an incoming viewing key for each scope, and its addresses.
 */
#include "zcash/pools/keys.h"

#include "zcash/pools/bridge.h"

namespace zcash {

using namespace bridge;

namespace {

/// A diversifier index, little-endian.
using IndexBytes = ByteArray<11>;

// Index 258 becomes the bytes 2, 1 and nine zeros. Bits from 88 up are lost, so the index must be
// below DIVERSIFIER_INDEX_END.
IndexBytes encode_index(DiversifierIndex index) {
  IndexBytes bytes;
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(index >> (8 * i));
  return bytes;
}

DiversifierIndex decode_index(const IndexBytes& bytes) {
  DiversifierIndex index = 0;
  // Each byte is widened before the shift, which goes up to 80 bits.
  for (std::size_t i = 0; i < bytes.size(); ++i) index |= DiversifierIndex{bytes[i]} << (8 * i);
  return index;
}

}  // namespace

template <class Pool>
std::optional<Address<Pool>> Address<Pool>::from_bytes(ByteView bytes) {
  const auto raw = platform::to_array<sizeof(RawAddress)>(bytes);
  // The length is settled first, so the crate is asked only about exactly 43 bytes.
  if (!raw || !attempt([&] { ffi::check_address(POOL<Pool>, *raw); })) return std::nullopt;
  return Address(*raw);
}

template <class Pool>
std::optional<IncomingViewingKey<Pool>> IncomingViewingKey<Pool>::from_bytes(ByteView bytes) {
  // The check has to come first, because `secret_of` treats a wrong size as a broken invariant and
  // does not return nothing.
  if (!attempt([&] { ffi::check_incoming_viewing_key(POOL<Pool>, slice(bytes)); })) return std::nullopt;
  return IncomingViewingKey(secret_of<Encoding>(bytes));
}

template <class Pool>
std::optional<IndexedAddress<Pool>> IncomingViewingKey<Pool>::find_address(DiversifierIndex start) const {
  // Without this, `encode_index` would cut 2^88 down to 0 and the search would start over from the
  // first index.
  if (start >= DIVERSIFIER_INDEX_END) return std::nullopt;
  const auto found =
      expect([&] { return ffi::find_address(POOL<Pool>, slice(bytes_), encode_index(start)); });
  if (found.empty()) return std::nullopt;
  // The address comes from the crate itself, so it is wrapped without another check.
  return IndexedAddress<Pool>{decode_index(found[0].index), Access::make<Address<Pool>>(found[0].address)};
}

template <class Pool>
std::optional<DiversifierIndex> IncomingViewingKey<Pool>::index_of(const Address<Pool>& address) const {
  const auto found = expect([&] { return ffi::index_of(POOL<Pool>, slice(bytes_), address.bytes()); });
  if (found.empty()) return std::nullopt;
  return decode_index(found[0].index);
}

template <class Pool>
std::optional<FullViewingKey<Pool>> FullViewingKey<Pool>::from_bytes(ByteView bytes) {
  if (!attempt([&] { ffi::check_full_viewing_key(POOL<Pool>, slice(bytes)); })) return std::nullopt;
  return FullViewingKey(secret_of<Encoding>(bytes));
}

template <class Pool>
IncomingViewingKey<Pool> FullViewingKey<Pool>::ivk(Scope scope) const {
  using Key = IncomingViewingKey<Pool>;
  return Access::make<Key>(secret_of<typename Key::Encoding>(expect(
      [&] { return ffi::incoming_viewing_key(POOL<Pool>, slice(bytes_), scope == Scope::Internal); })));
}

template <class Pool>
OutgoingViewingKey FullViewingKey<Pool>::ovk(Scope scope) const {
  return secret_of<OutgoingViewingKey>(
      expect([&] { return ffi::outgoing_viewing_key(POOL<Pool>, slice(bytes_), scope == Scope::Internal); }));
}

template <class Pool>
Address<Pool> FullViewingKey<Pool>::change_address() const {
  // Searches from 0, since in Sapling index 0 may have no address. `value()` relies on some later
  // index having one.
  return ivk(Scope::Internal).find_address(0).value().address;
}

template <class Pool>
std::optional<Scope> FullViewingKey<Pool>::scope_of(const Address<Pool>& address) const {
  // Derives the incoming viewing key of each scope anew, the external one first, and stops at the
  // first that knows the address.
  for (const Scope scope : {Scope::External, Scope::Internal})
    if (ivk(scope).index_of(address)) return scope;
  return std::nullopt;
}

std::optional<FullViewingKey<Sapling>> parse_extended_full_viewing_key(ByteView bytes) {
  const auto inner = attempt([&] { return ffi::unwrap_extended_fvk(slice(bytes)); });
  if (!inner) return std::nullopt;
  // The unwrapped bytes still pass the usual check of a full viewing key.
  return FullViewingKey<Sapling>::from_bytes({inner->data(), inner->size()});
}

template <class Pool>
Result<SpendingKey<Pool>> SpendingKey<Pool>::from_seed(ByteView seed, std::uint32_t coin_type,
                                                       std::uint32_t account) {
  // The seed and both numbers are the caller's, so a refusal is returned as an error and does not
  // panic.
  const auto key =
      TRY(attempt([&] { return ffi::spending_key(POOL<Pool>, slice(seed), coin_type, account); }));
  return SpendingKey(secret_of<Encoding>(key));
}

template <class Pool>
FullViewingKey<Pool> SpendingKey<Pool>::full_viewing_key() const {
  using Key = FullViewingKey<Pool>;
  return Access::make<Key>(secret_of<typename Key::Encoding>(
      expect([&] { return ffi::full_viewing_key(POOL<Pool>, slice(bytes_)); })));
}

// Other sources see only the declarations in the header, so each class must be instantiated here
// for both pools.
template class Address<Sapling>;
template class Address<Orchard>;
template class IncomingViewingKey<Sapling>;
template class IncomingViewingKey<Orchard>;
template class FullViewingKey<Sapling>;
template class FullViewingKey<Orchard>;
template class SpendingKey<Sapling>;
template class SpendingKey<Orchard>;

}  // namespace zcash
