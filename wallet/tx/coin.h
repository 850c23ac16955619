// Transparent coins, and the limits that every transaction of the wallet keeps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes.h"

namespace brimlet::tx {

/// A transparent output below this many zats is dust.
inline constexpr std::uint64_t DUST_LIMIT = 54;
inline constexpr std::uint64_t MAX_INPUTS = 150;
/// A fee above this is taken for a mistake and never signed.
inline constexpr std::uint64_t FEE_CAP = 1'000'000;

/// A sum of amounts. Wide enough that no list of them can wrap it around to a sum that looks right.
using Total = platform::Uint128;

/// The sum of the `value` members.
template <class Range>
Total total_value(const Range& items) {
  Total total = 0;
  for (const auto& item : items) total += item.value;
  return total;
}

/// The text that identifies a transparent output throughout the wallet: "txid:vout".
std::string outpoint_text(std::string_view txid, std::uint32_t vout);

/// A spendable transparent output.
struct Coin {
  std::string txid;     ///< In display order.
  std::string address;  ///< The address that it pays, by which its key is found.
  std::uint64_t value = 0;
  std::uint32_t vout = 0;
  std::uint32_t height = 0;

  std::string outpoint() const { return outpoint_text(txid, vout); }

  bool operator==(const Coin&) const = default;
};

/// Whether `a` is considered before `b`: the larger value, then the smaller outpoint text.
bool coin_order(const Coin& a, const Coin& b);
void sort_coins(std::vector<Coin>& coins);

}  // namespace brimlet::tx
