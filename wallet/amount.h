// Amounts are unsigned 64-bit counts of zats.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "wallet/error.h"

namespace brimlet {

inline constexpr std::uint64_t ZATS_PER_BLT = 100'000'000;

/// Whole coins, a point and exactly 8 decimals, without a unit.
std::string format_blt(std::uint64_t zats);

/// Reads coins in plain decimal, with at most 8 decimals and up to the money supply. Zero is accepted.
Result<std::uint64_t> parse_blt(std::string_view text);

}  // namespace brimlet
