/*
 * Checks which consensus branch applies at a height, and how far ahead a transaction may expire.
 * Testnet and Mainnet have fixed activation heights, while Regtest reads two global variables that
 * each case sets before it calls the code.
 */
#include "wallet/params.h"

#include <gtest/gtest.h>

namespace brimlet::params {
namespace {

using enum Network;

constexpr std::uint32_t FIRST = 0x01544C42;
constexpr std::uint32_t NU1 = 0x02544C42;
constexpr std::uint32_t NU2 = 0x03544C42;
constexpr std::nullopt_t NONE = std::nullopt;

class Params : public testing::Test {
 protected:
  // The heights outlive a test, so they go back to 0, which means that the upgrade is not active.
  void TearDown() override { regtest_nu1_height = regtest_nu2_height = 0; }
};

TEST_F(Params, BranchesChangeAtTheActivationHeights) {
  // Rows come in pairs around a change: 16528 is the last block of the first branch and 16529 the
  // first of the next. The Testnet row with both Regtest heights at 1 shows that they do not
  // affect other networks.
  const struct {
    Network network;
    std::uint32_t height, id, regtest_nu1 = 0, regtest_nu2 = 0;
  } cases[] = {
      {Testnet, 0, 0},           {Testnet, 1, FIRST},
      {Testnet, 16528, FIRST},   {Testnet, 16529, NU1},
      {Testnet, 52062, NU1},     {Testnet, 52063, NU2},
      {Testnet, 5, FIRST, 1, 1}, {Mainnet, 0, 0},
      {Mainnet, 1, NU2},         {Regtest, 0, 0},
      {Regtest, 99999, FIRST},   {Regtest, 199, FIRST, 200},
      {Regtest, 200, NU1, 200},  {Regtest, 300, NU2, 200, 100},
  };
  for (const auto& [network, height, id, nu1, nu2] : cases) {
    regtest_nu1_height = nu1;
    regtest_nu2_height = nu2;
    EXPECT_EQ(consensus_id(branch_id_for(network, height)), id) << name_of(network) << ' ' << height;
  }
}

TEST_F(Params, NoTransactionOutlivesItsBranch) {
  // Expiry is 40 blocks ahead, cut to the last block of the branch: 16489 + 40 = 16529 becomes
  // 16528. Near UINT32_MAX it stops at the maximum instead of wrapping. In the last row NU2 is
  // active before NU1, so shielded gets the full 330 while transparent still ends at 299, just
  // before NU1.
  const struct {
    Network network;
    std::uint32_t height, shielded;
    std::optional<std::uint32_t> transparent;
    std::uint32_t regtest_nu1 = 0, regtest_nu2 = 0;
  } cases[] = {
      {Testnet, 16487, 16527, 16527},
      {Testnet, 16489, 16528, 16528},
      {Testnet, 16528, 16528, 16528},
      {Testnet, 16529, 16569, NONE},
      {Testnet, 52050, 52062, NONE},
      {Mainnet, 0, 0, 0},
      {Mainnet, 1, 41, NONE},
      {Mainnet, UINT32_MAX - 1, UINT32_MAX, NONE},
      {Regtest, 290, 330, 330},
      {Regtest, 290, 299, 299, 300},
      {Regtest, 290, 330, 299, 300, 100},
  };
  for (const auto& [network, height, shielded, transparent, nu1, nu2] : cases) {
    regtest_nu1_height = nu1;
    regtest_nu2_height = nu2;
    EXPECT_EQ(expiry_for(network, height, false), shielded) << name_of(network) << ' ' << height;
    EXPECT_EQ(expiry_for(network, height, true), transparent) << name_of(network) << ' ' << height;
  }
}

}  // namespace
}  // namespace brimlet::params
