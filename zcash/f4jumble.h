// F4Jumble (ZIP 316): an unkeyed permutation after which every byte depends on every other, so that nobody
// can make an address that merely looks like another at its ends.
#pragma once

#include "zcash/prelude.h"

namespace zcash {

/// Both work in place, and fail unless the message has 48 to 4,194,368 bytes.
Result<void> f4jumble(std::span<std::uint8_t> message);
Result<void> f4jumble_inverse(std::span<std::uint8_t> message);

}  // namespace zcash
