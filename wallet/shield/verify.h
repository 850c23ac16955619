#pragma once

#include "wallet/shield/plan.h"
#include "wallet/tx/build.h"
#include "zcash/pools/keys.h"

namespace brimlet::shield {

/// Reads a built transaction back and compares it with its plan and the rules of the era. It shares no logic
/// with the builder: the shielded outputs are found by decrypting them with the wallet's outgoing keys.
Result<void> verify_built_transaction(Network network, std::uint32_t target_height, bool sapling_allowed,
                                      ByteView raw, const ShieldedPlan& plan,
                                      const zcash::FullViewingKey<zcash::Sapling>& sapling_key,
                                      const zcash::FullViewingKey<zcash::Orchard>& orchard_key);

}  // namespace brimlet::shield
