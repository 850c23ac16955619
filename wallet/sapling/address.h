// The text of Sapling addresses, and of whom an output script pays.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "wallet/protocol/network.h"
#include "wallet/protocol/prelude.h"
#include "zcash/pools/keys.h"

namespace brimlet::sapling {

using Address = zcash::Address<zcash::Sapling>;

std::string encode_address(Network network, const Address& address);

/// Nothing for any text that is not a valid Sapling address of this very network.
std::optional<Address> decode_address(Network network, std::string_view text);

/// The transparent address that a P2PKH or P2SH output script pays; nothing for any other script.
std::optional<std::string> script_address(Network network, ByteView script);

}  // namespace brimlet::sapling
