#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "wallet/keys/transparent.h"
#include "wallet/wallet/address_info.h"

namespace brimlet::wallet {

struct KeyEntry {
  keys::SecretKey secret;
  std::optional<std::uint32_t> index;  ///< Nothing for an imported key.
  AddressScope scope;
};

/// Every transparent key that a wallet can sign with.
class KeyRing {
 public:
  /// Answers the key's address. An address that is already there keeps its entry.
  std::string register_transparent_key(Network network, const KeyEntry& key);

  /// Null for an address of someone else.
  const KeyEntry* find(const std::string& address) const;
  /// In the order of registration.
  const std::vector<std::string>& addresses() const { return addresses_; }

 private:
  std::unordered_map<std::string, KeyEntry> key_map_;
  std::vector<std::string> addresses_;
};

}  // namespace brimlet::wallet
