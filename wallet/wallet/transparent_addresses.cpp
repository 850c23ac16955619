/*
 * Derives, imports and looks up the wallet's transparent addresses. Each chain has a counter in
 * the stored data; deriving registers the key in the key ring and moves the counter on, while
 * `address_at` only computes an address ahead of time and caches it. Whether an address is still
 * unused is read from the transparent records of the last sync, so the answer is as fresh as
 * those. The public operations save before they return a new address.
 */
#include <fmt/core.h>

#include <algorithm>
#include <unordered_set>

#include "platform/codec/hex.h"
#include "wallet/params.h"
#include "wallet/wallet/wallet.h"

namespace brimlet::wallet {
namespace {

// The views point into `state`, so the set must not outlive it or be used after it changes.
std::unordered_set<std::string_view> used_addresses(const TransparentState& state) {
  std::unordered_set<std::string_view> used;
  for (const StoredUtxo& utxo : state.utxos) used.insert(utxo.address);
  // The coins alone are not enough: an address whose coins have been spent shows up only in the
  // outputs of past transactions.
  for (const auto& [txid, tx] : state.txs) {
    for (const auto& [value, address] : tx.outputs) {
      if (address) used.insert(*address);
    }
  }
  return used;
}

std::optional<std::string> label_of(const WalletData& data, const std::string& address) {
  // A label in `labels` takes precedence over the one given at import.
  if (const auto given = data.labels.find(address); given != data.labels.end()) return given->second;
  const auto imported = std::ranges::find(data.imported, address, &ImportedKey::address);
  return imported == data.imported.end() ? std::nullopt : imported->label;
}

}  // namespace

// Answers a reference, through which `derive_next_address` advances the stored counter. Any scope
// but `External` gets the internal one.
std::uint32_t& Wallet::next_index(AddressScope chain) {
  return chain == AddressScope::External ? data_.next_external : data_.next_internal;
}

Result<std::string> Wallet::derive_next_address(AddressScope chain) {
  // The counter moves only after the derivation has succeeded, so a failure uses up no index. With
  // the counter at 3, key 3 is derived and the counter becomes 4.
  const KeyEntry key = TRY(KeyEntry::derive(network(), TRY(seed()), chain, next_index(chain)));
  ++next_index(chain);
  unsaved_ = true;
  return key_ring_.register_transparent_key(network(), key);
}

Result<std::string> Wallet::address_at(AddressScope chain, std::uint32_t index,
                                       std::optional<keys::Seed>& root) {
  // The cache comes first, so that a fully cached look-ahead never needs the seed.
  if (const auto cached = address_cache_.find({chain, index}); cached != address_cache_.end())
    return cached->second;
  if (!root) root = TRY(seed());
  const KeyEntry key = TRY(KeyEntry::derive(network(), *root, chain, index));
  return address_cache_[{chain, index}] = keys::address_of(network(), key.secret);
}

AddressInfo Wallet::address_info(const std::string& address) const {
  const KeyEntry* key = key_ring_.find(address);
  invariant(key != nullptr, "the address is not in the key ring");
  AddressInfo info{
      .address = address, .label = label_of(data_, address), .index = key->index, .scope = key->scope};
  // An imported key has no index and therefore no derivation path.
  if (key->index) {
    info.path = fmt::format("m/44'/{}'/0'/{}/{}", params::coin_type(network()), static_cast<int>(key->scope),
                            *key->index);
  }
  return info;
}

std::optional<std::string> Wallet::first_unused_address() const {
  const auto used = used_addresses(data_.transparent);
  for (const std::string& address : key_ring_.addresses()) {
    // Imported addresses are in the ring too, but are not offered for receiving; nor are those of
    // the change chain.
    if (key_ring_.find(address)->scope == AddressScope::External && !used.contains(address)) return address;
  }
  return std::nullopt;
}

Result<AddressInfo> Wallet::receive_address() {
  if (const auto unused = first_unused_address()) return address_info(*unused);
  return new_receive_address();
}

Result<AddressInfo> Wallet::new_receive_address() {
  const std::string address = TRY(derive_next_address(AddressScope::External));
  // Saved before the address is shown. Otherwise a restart could lose the advanced counter and
  // hand out the same address again.
  TRY(save());
  return address_info(address);
}

Result<AddressInfo> Wallet::import_wif(std::string_view wif, std::optional<std::string> label) {
  TRY(require_seed("importing a private key"));
  const keys::SecretKey secret = TRY(keys::parse_wif(network(), wif));
  const std::string address = keys::address_of(network(), secret);
  if (!key_ring_.find(address)) {
    data_.imported.push_back({platform::secret_to_hex(secret.bytes()), address, std::move(label)});
    // Registered without an index, which marks the key as one that the seed phrase cannot bring
    // back.
    key_ring_.register_transparent_key(network(), {secret, std::nullopt, AddressScope::Imported});
    unsaved_ = true;
  }
  // Also for a key that an earlier attempt could not save: whoever hears of success may destroy the original.
  TRY(save_if_changed());
  return address_info(address);
}

Result<CurrentAddresses> Wallet::current_addresses() const {
  TRY(require_seed("a watch-only wallet has no transparent addresses"));
  const AddressInfo shielded = TRY(sapling_allowed() ? sapling_address() : unified_address());
  const auto& addresses = key_ring_.addresses();
  // Searched from the back for the external address registered last, which is shown when all of
  // them have been paid.
  const auto last = std::find_if(addresses.rbegin(), addresses.rend(), [&](const std::string& address) {
    return key_ring_.find(address)->scope == AddressScope::External;
  });
  if (last == addresses.rend()) return CurrentAddresses{{}, shielded};  // This program writes no such file.
  return CurrentAddresses{address_info(first_unused_address().value_or(*last)), shielded};
}

}  // namespace brimlet::wallet
