// The text of unified addresses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "wallet/error.h"
#include "zcash/pools/keys.h"
#include "zcash/script.h"

namespace brimlet::orchard_pool {

using Address = zcash::Address<zcash::Orchard>;

/// The receivers of a unified address that this wallet knows. There may be none.
struct UnifiedReceivers {
  std::optional<Address> orchard;
  std::optional<zcash::Address<zcash::Sapling>> sapling;
  std::optional<zcash::Hash160> p2pkh;
  std::optional<zcash::Hash160> p2sh;

  friend bool operator==(const UnifiedReceivers&, const UnifiedReceivers&) = default;
};

Result<std::string> encode_unified(
    Network network, const Address& orchard,
    const std::optional<zcash::Address<zcash::Sapling>>& sapling = std::nullopt);

/// A bare Orchard address as a unified address of that one receiver; in hex, should that fail.
std::string encode_address(Network network, const Address& address);

/// Nothing when the text is no unified address of this coin, so that the caller may try other kinds. Fails
/// for one of Zcash, one of another network, and one with an invalid receiver.
Result<std::optional<UnifiedReceivers>> decode_unified(Network network, std::string_view text);

}  // namespace brimlet::orchard_pool
