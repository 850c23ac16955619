/*
 * Derives transparent keys and keeps them by address, with a separate list that remembers the
 * order of registration.
 */
#include "wallet/wallet/key_ring.h"

namespace brimlet::wallet {

// Guards the cast in derive, which needs equal values in both enumerations for these two scopes.
// An imported key has no chain to derive from.
static_assert(static_cast<keys::Scope>(AddressScope::External) == keys::Scope::External &&
              static_cast<keys::Scope>(AddressScope::Internal) == keys::Scope::Internal);

Result<KeyEntry> KeyEntry::derive(Network network, ByteView seed, AddressScope chain, std::uint32_t index) {
  const keys::SecretKey derived =
      TRY(keys::derive_secret(network, seed, static_cast<keys::Scope>(chain), index));
  return KeyEntry{derived, index, chain};
}

std::string KeyRing::register_transparent_key(Network network, const KeyEntry& key) {
  std::string address = keys::encode_p2pkh(network, key.public_key_hash());
  // The list grows only when the map does, so a repeated registration adds no second address.
  if (key_map_.try_emplace(address, key).second) addresses_.push_back(address);
  return address;
}

const KeyEntry* KeyRing::find(const std::string& address) const {
  const auto found = key_map_.find(address);
  return found == key_map_.end() ? nullptr : &found->second;
}

tx::KeyLookup KeyRing::lookup() const {
  return [this](const std::string& address) {
    const KeyEntry* key = find(address);
    return key ? std::optional(key->secret) : std::nullopt;
  };
}

}  // namespace brimlet::wallet
