#pragma once

#include <array>
#include <cstdint>

namespace brimlet {

/// The consensus branches, under the protocol's names. The coin's chain goes from `Sprout` (the genesis block
/// alone) to `Nu6`, `Nu6_2` and `Nu6_3`, which have ids of the coin's own; no height selects the others.
enum class Branch : std::uint8_t {
  Sprout,
  Overwinter,
  Sapling,
  Blossom,
  Heartwood,
  Canopy,
  Nu5,
  Nu6,  ///< The coin's first branch.
  Nu6_1,
  Nu6_2,  ///< NU1: Orchard opens, transparent payments end.
  Nu6_3,  ///< NU2: Sapling payments end.
};

/// In the order of `Branch`. A transaction that names any other is not of this coin.
inline constexpr std::array<std::uint32_t, 11> BRANCH_IDS = {0,          0x5BA81B19, 0x76B809BB, 0x2BB40E60,
                                                             0xF5B9230B, 0xE9FF75A6, 0xC2D6D0B4, 0x01544C42,
                                                             0x4DEC4DF0, 0x02544C42, 0x03544C42};

/// The id that transactions are signed with and that nodes list.
constexpr std::uint32_t consensus_id(Branch branch) { return BRANCH_IDS[static_cast<std::size_t>(branch)]; }

}  // namespace brimlet
