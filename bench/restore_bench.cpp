// A whole restore as the user sees it: from "restore_wallet" until the overview shows the funds at the node's
// tip, through the commands and the sync worker with its passes and saves, over HTTP from a test-node process
// on a core of its own where there is one to spare.
#include <fmt/core.h>

#include <chrono>
#include <limits>
#include <thread>

#include "bench/traffic.h"
#include "src/commands/texts.h"
#include "tests/host/home.h"
#include "tests/host/in_process.h"
#include "tests/wallet/sapling/account.h"
#include "wallet/keys/seed_phrase.h"
#include "wallet/orchard_pool/address.h"
#include "wallet/params.h"
#include "wallet/sapling/address.h"

namespace bench {
namespace {

using namespace brimlet;
using namespace std::chrono_literals;

constexpr std::uint32_t PAYDAY = 1;
constexpr std::size_t OUTPUTS_IN_BLOCK = 10;
constexpr const char* PAID = "0.00001000 BLT";
/// Much finer than the time of a restore, and too seldom to slow it.
constexpr auto POLL_EVERY = 20ms;
constexpr auto LONGEST_RESTORE = 5min;

/// The blocks of foreign traffic, and how often the whole restore and the floor are timed: the best of three
/// stands up better than that of two to a machine whose speed wanders.
template <class Pool>
struct Chain;
template <>
struct Chain<zcash::Orchard> {
  static constexpr std::uint32_t BLOCKS = 10'000;
  static constexpr int ROUNDS = 3;
};
template <>
struct Chain<zcash::Sapling> {
  static constexpr std::uint32_t BLOCKS = 5'000;
  static constexpr int ROUNDS = 3;
};

/// An address of the wallet that the test phrase restores.
template <class Pool>
std::string restored_address() {
  const keys::Seed seed = must(keys::SeedPhrase::parse(test::TEST_PHRASE)).to_seed();
  const auto key = must(zcash::SpendingKey<Pool>::from_seed(seed, params::coin_type(Network::Regtest)));
  const auto address = key.full_viewing_key().ivk(zcash::Scope::External).find_address(0)->address;
  if constexpr (zcash::IS_SAPLING<Pool>) {
    return sapling::encode_address(Network::Regtest, address);
  } else {
    return must(orchard_pool::encode_unified(Network::Regtest, address));
  }
}

/// Restores in a home of its own, and waits for the overview to show the payment at the tip.
double restore_seconds(const NodeProcess& node, std::uint32_t tip) {
  const test::Home home;
  test::InProcess program;
  must(program.set({{"network", "Regtest"},
                    {"nodeMode", "Custom"},
                    {"rpcPort", 0},
                    {"cookiePath", ""},
                    {"customUrl", node.config.url}}));
  const std::string synced =
      fmt::format("{}block {}", commands::SYNCED_PREFIX, commands::group_thousands(tip));
  test::Json overview;
  const auto shows_funds = [&] {
    overview = program.ok("wallet_overview");
    return overview["sync"]["label"] == synced && overview["total"] == PAID;
  };
  return seconds_of([&] {
    must(program.restore());
    const auto deadline = std::chrono::steady_clock::now() + LONGEST_RESTORE;
    while (!shows_funds()) {
      platform::invariant(std::chrono::steady_clock::now() < deadline,
                          "the restore did not end: " + overview.dump());
      std::this_thread::sleep_for(POLL_EVERY);
    }
  });
}

template <class Pool>
void measure_pool(Report& report) {
  constexpr std::uint32_t TIP = PAYDAY + Chain<Pool>::BLOCKS;
  const std::string payment = fmt::format(" --pay {} 1000 ''", restored_address<Pool>());
  const NodeProcess node(traffic_arguments<Pool>(payment, Chain<Pool>::BLOCKS, OUTPUTS_IN_BLOCK));
  const bool apart = node.take_a_core_of_its_own();

  double restore = std::numeric_limits<double>::infinity();
  double floor = std::numeric_limits<double>::infinity();
  std::size_t outputs = 0;
  for (int round = 0; round < Chain<Pool>::ROUNDS; ++round) {
    const auto [seconds, count] = floor_seconds<Pool>(node, test::Account(1).keys, PAYDAY + 1, TIP);
    floor = std::min(floor, seconds);
    outputs = count;
    restore = std::min(restore, restore_seconds(node, TIP));
  }
  platform::invariant(outputs == Chain<Pool>::BLOCKS * OUTPUTS_IN_BLOCK,
                      "the chain is not the one asked for");

  const double to_micros_each = 1e6 / static_cast<double>(outputs);
  report.at_most(fmt::format("{} restore, whole to floor", Pool::NAME), restore / floor, 0.6,
                 fmt::format("{:.2f} against {:.2f} µs an output, {} blocks, the node {}",
                             restore * to_micros_each, floor * to_micros_each, Chain<Pool>::BLOCKS,
                             apart ? "on a core of its own" : "sharing the two cores"));
}

}  // namespace

void run(Report& report) {
  measure_pool<zcash::Orchard>(report);
  measure_pool<zcash::Sapling>(report);
}

}  // namespace bench
