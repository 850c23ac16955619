// The consensus rules that differ between the networks.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "wallet/protocol/branch.h"
#include "wallet/protocol/network.h"

namespace brimlet::params {

using brimlet::Network;

/// The activation heights that the Regtest node reported; 0 while it has reported none. Only the node check
/// writes them.
extern std::atomic<std::uint32_t> regtest_nu1_height;
extern std::atomic<std::uint32_t> regtest_nu2_height;

/// The first height under NU1 (Orchard opens, transparent payments end); nothing while it is not scheduled.
std::optional<std::uint32_t> nu1_height(Network network);

/// The first height under NU2 (Sapling payments end); nothing while it is not scheduled.
std::optional<std::uint32_t> nu2_height(Network network);

/// Whether the upgrade is scheduled and the block at `height` is under it.
bool nu1_active(Network network, std::uint32_t height);
bool nu2_active(Network network, std::uint32_t height);

/// Whether NU2 holds from the first block, so that the chain never had Sapling payments.
bool is_orchard_only(Network network);

/// The second level of every key derivation path.
std::uint32_t coin_type(Network network);

/// The branch in force at `height`; `consensus_id` gives its id.
Branch branch_id_for(Network network, std::uint32_t height);

/// How many blocks a new transaction stays valid, unless an upgrade comes first.
inline constexpr std::uint32_t EXPIRY_DELTA = 40;

/// The expiry height of a transaction that is to be mined at `height`: never beyond that height's branch.
/// Nothing when it pays a transparent address and such payments have ended.
std::optional<std::uint32_t> expiry_for(Network network, std::uint32_t height, bool pays_transparent);

}  // namespace brimlet::params
