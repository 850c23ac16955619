#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brimlet::wallet {

/// Where an address comes from. The first two are also the numbers of the transparent chains.
enum class AddressScope : std::uint8_t { External, Internal, Imported, Sapling, Unified };

/// One of the wallet's addresses, ready to be shown.
struct AddressInfo {
  std::string address;
  std::optional<std::string> path;     ///< How it is derived; nothing for an imported key.
  std::optional<std::string> label;    ///< Only transparent addresses have one.
  std::optional<std::uint32_t> index;  ///< On its chain, or its diversifier index when that fits.
  AddressScope scope = AddressScope::External;

  bool operator==(const AddressInfo&) const = default;
};

/// What a wallet shows to payers at present.
struct CurrentAddresses {
  AddressInfo transparent;
  AddressInfo shielded;  ///< Sapling while that can be paid, then unified.
};

}  // namespace brimlet::wallet
