/*
 * Checks how the wallet's records are split into the parts of a balance, and which coins may be
 * paid out or shielded. One fixture holds coins, notes and a pending payment that each meet a
 * different rule, and the tests read them through balance_of, spendable_coins and
 * shieldable_coins. Transparent records stand at height 1000 and shielded ones at 990, and the
 * expected sums depend on that gap.
 */
#include "wallet/wallet/balance.h"

#include <gmock/gmock.h>

#include "wallet/wallet/spendable.h"

namespace brimlet::wallet {
namespace {

/// Every amount is another power of two, so a sum tells what went into it.
class Funds : public testing::Test {
 protected:
  Funds() {
    const auto coin = [](const char* txid, std::uint64_t zats, std::uint32_t height, bool mined) {
      return StoredUtxo{{.txid = txid, .output_index = 3, .satoshis = zats, .height = height}, mined};
    };
    // A mined coin must be 100 blocks old at the next block, 1001: 1001 - 901 = 100 is enough,
    // 1001 - 902 = 99 is not. The coin at 1002 lies above that block and must count as immature
    // too.
    data.transparent = {
        .height = 1'000,
        .utxos = {coin("plain", 1, 1'000, false), coin("mature", 2, 901, true), coin("young", 4, 902, true),
                  coin("ahead", 8, 1'002, true), coin("held", 16, 1, true)}};
    data.sapling.emplace().tip = {
        .height = 990,
        .notes = {{.height = 990, .value = 32},
                  {.value = 64, .spent_in = "tx"},
                  {.value = 128, .nullifier = "held"}},
        .orchard_notes = {{.value = 256, .internal = true}, {.height = 991, .value = 512}}};
    // `held:3` has the output index that the coins here share, so it reserves the coin of 16.
    // `plain:0` is another output and leaves the coin of 1 free.
    data.pending = {{.txid = "sent",
                     .inputs = {"held:3", "plain:0"},
                     .change = 1024,
                     .nullifiers = {"held"},
                     .shielded_change = 2048,
                     .orchard_change = 4096}};
  }

  const Era era{Network::Testnet, 1'001};
  WalletData data;
};

TEST_F(Funds, EachAmountIsInOnePartOfTheBalance) {
  Balance expected{.transparent = 1,
                   .immature_mined = 4 + 8,
                   .mined_to_shield = 2,
                   .pending_transparent_change = 1024,
                   .sapling = 32,
                   .pending_sapling_change = 2048,
                   .orchard = 256,
                   .pending_orchard_change = 4096,
                   .total = 15 + 32 + 256 + 1024 + 2048 + 4096,
                   .height = 1'000};
  EXPECT_EQ(balance_of(data, era, false), expected);

  // The era jumps to 52063, yet 4 + 8 stay immature, because maturity follows the recorded height
  // of 1000. Locked Sapling value leaves the total.
  expected.transparent += std::exchange(expected.mined_to_shield, 0);
  expected.sapling_locked = std::exchange(expected.sapling, 0);
  expected.total -= 32;
  EXPECT_EQ(balance_of(data, {Network::Testnet, 52'063}, true), expected);
}

TEST_F(Funds, ChangeIsPendingUntilItsOwnPoolHasReachedItsBlock) {
  const auto pending_when_mined_at = [&](std::optional<std::uint32_t> height) {
    data.transparent.txs["sent"].height = data.sapling->txs["sent"].height = height;
    const Balance balance = balance_of(data, era, false);
    return balance.pending_transparent_change + balance.pending_sapling_change +
           balance.pending_orchard_change;
  };
  EXPECT_EQ(pending_when_mined_at(std::nullopt), 1024 + 2048 + 4096);
  EXPECT_EQ(pending_when_mined_at(1'001), 1024 + 2048 + 4096);
  // The transparent records have reached block 1000, but the shielded ones stop at 990.
  EXPECT_EQ(pending_when_mined_at(1'000), 2048 + 4096);
  EXPECT_EQ(pending_when_mined_at(990), 0);
}

TEST_F(Funds, MatureMinedCoinsCanAlwaysBeShieldedButPaidOutOnlyWhenAllowed) {
  const auto sum = [](const std::vector<tx::Coin>& coins) {
    return static_cast<int>(tx::total_value(coins));
  };
  EXPECT_EQ(sum(spendable_coins(data, false)), 1);
  EXPECT_EQ(sum(spendable_coins(data, true)), 1 + 2);
  EXPECT_EQ(sum(shieldable_coins(data, 1'002)), 1 + 2 + 4);
}

}  // namespace
}  // namespace brimlet::wallet
