/*
 * Works out which upgrade, branch and expiry height apply at a given height on each network. The
 * answers rest on two upgrade heights: constants for Mainnet and Testnet, atomics for Regtest, so
 * the Regtest answers change once its node has reported.
 */
#include "wallet/params.h"

#include <algorithm>
#include <limits>

namespace brimlet::params {
namespace {

constexpr std::uint32_t FIRST_BLOCK = 1;
constexpr std::uint32_t TESTNET_NU1_HEIGHT = 16'529;
constexpr std::uint32_t TESTNET_NU2_HEIGHT = 52'063;

constexpr std::uint32_t MAINNET_COIN_TYPE = 8733;
constexpr std::uint32_t TEST_COIN_TYPE = 1;

std::optional<std::uint32_t> upgrade_height(Network network, std::uint32_t on_testnet,
                                            std::uint32_t on_regtest) {
  if (network == Network::Mainnet) return FIRST_BLOCK;
  if (network == Network::Testnet) return on_testnet;
  // Zero means not reported. It becomes an empty optional so that no height counts as having
  // reached it; a plain 0 would make the upgrade active at every height.
  if (on_regtest == 0) return std::nullopt;
  return on_regtest;
}

bool has_reached(std::uint32_t height, std::optional<std::uint32_t> activation) {
  return activation && height >= *activation;
}

}  // namespace

std::atomic<std::uint32_t> regtest_nu1_height = 0;
std::atomic<std::uint32_t> regtest_nu2_height = 0;

std::optional<std::uint32_t> nu1_height(Network network) {
  return upgrade_height(network, TESTNET_NU1_HEIGHT, regtest_nu1_height);
}

std::optional<std::uint32_t> nu2_height(Network network) {
  return upgrade_height(network, TESTNET_NU2_HEIGHT, regtest_nu2_height);
}

bool nu1_active(Network network, std::uint32_t height) { return has_reached(height, nu1_height(network)); }

bool nu2_active(Network network, std::uint32_t height) { return has_reached(height, nu2_height(network)); }

bool is_orchard_only(Network network) { return nu2_height(network) == FIRST_BLOCK; }

std::uint32_t coin_type(Network network) {
  return network == Network::Mainnet ? MAINNET_COIN_TYPE : TEST_COIN_TYPE;
}

Branch branch_id_for(Network network, std::uint32_t height) {
  // The later upgrade is tested first: at Testnet height 52,063 both are active, and NU1 would win
  // otherwise.
  if (nu2_active(network, height)) return Branch::Nu6_3;
  if (nu1_active(network, height)) return Branch::Nu6_2;
  return height >= FIRST_BLOCK ? Branch::Nu6 : Branch::Sprout;
}

std::optional<std::uint32_t> expiry_for(Network network, std::uint32_t height, bool pays_transparent) {
  const Branch branch = branch_id_for(network, height);
  // The height comes from a node, so the sum must not wrap round.
  const std::uint32_t latest =
      height + std::min(EXPIRY_DELTA, std::numeric_limits<std::uint32_t>::max() - height);
  // Climbs at most 40 blocks and stops at the last height of the same branch. From Testnet height
  // 16,500 the limit is 16,540, but NU1 starts at 16,529, so the expiry is 16,528.
  std::uint32_t expiry = height;
  while (expiry < latest && branch_id_for(network, expiry + 1) == branch) ++expiry;

  const auto nu1 = nu1_height(network);
  if (!pays_transparent || !nu1) return expiry;
  if (height >= *nu1) return std::nullopt;
  return std::min(expiry, *nu1 - 1);
}

}  // namespace brimlet::params
