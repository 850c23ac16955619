/*
 * Names outpoints and orders coins so that selection does not depend on the order in which they
 * arrive.
 */
#include "wallet/tx/coin.h"

#include <fmt/core.h>

#include <algorithm>

namespace brimlet::tx {

std::string outpoint_text(std::string_view txid, std::uint32_t vout) {
  return fmt::format("{}:{}", txid, vout);
}

bool coin_order(const Coin& a, const Coin& b) {
  // Outpoints compare as text: "ab:10" sorts before "ab:2".
  return a.value != b.value ? a.value > b.value : a.outpoint() < b.outpoint();
}

void sort_coins(std::vector<Coin>& coins) { std::stable_sort(coins.begin(), coins.end(), coin_order); }

}  // namespace brimlet::tx
