// From the texts of a recipient to what its output is made of.
#pragma once

#include <string>

#include "wallet/error.h"
#include "zcash/pools/pools.h"

namespace brimlet::shield {

Result<zcash::Sapling::Address> sapling_receiver(Network network, const std::string& address);
Result<zcash::Orchard::Address> orchard_receiver(Network network, const std::string& unified_address);

/// The memo field that starts with the bytes of `hex` and ends in zeros.
Result<zcash::MemoBytes> memo_bytes(std::string_view hex);

}  // namespace brimlet::shield
