#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "wallet/keys/transparent.h"
#include "wallet/tx/build.h"
#include "wallet/wallet/address_info.h"

namespace brimlet::wallet {

inline constexpr AddressScope TRANSPARENT_CHAINS[] = {AddressScope::External, AddressScope::Internal};

struct KeyEntry {
  /// Works out the public key's hash once: every pass compares it with each coin's script.
  KeyEntry(keys::SecretKey secret_key, std::optional<std::uint32_t> chain_index, AddressScope address_scope)
      : secret(std::move(secret_key)),
        index(chain_index),
        scope(address_scope),
        key_hash(keys::hash160(keys::pubkey_of(secret))) {}

  keys::SecretKey secret;
  std::optional<std::uint32_t> index;  ///< Nothing for an imported key.
  AddressScope scope;
  keys::Hash160 key_hash;

  /// The key at `index` on the external or the internal chain.
  static Result<KeyEntry> derive(Network network, ByteView seed, AddressScope chain, std::uint32_t index);

  const keys::Hash160& public_key_hash() const { return key_hash; }
};

/// Every transparent key that a wallet can sign with.
class KeyRing {
 public:
  /// Answers the key's address. An address that is already there keeps its entry.
  std::string register_transparent_key(Network network, const KeyEntry& key);

  /// Null for an address of someone else.
  const KeyEntry* find(const std::string& address) const;
  /// For the builders. It must not outlive the ring.
  tx::KeyLookup lookup() const;
  /// In the order of registration.
  const std::vector<std::string>& addresses() const { return addresses_; }

 private:
  std::unordered_map<std::string, KeyEntry> key_map_;
  std::vector<std::string> addresses_;
};

}  // namespace brimlet::wallet
