// The block scan, over HTTP from a test-node process that shares its two cores.
#include <fmt/core.h>

#include <algorithm>
#include <limits>

#include "bench/traffic.h"
#include "tests/wallet/sapling/account.h"
#include "wallet/sync/pass.h"

namespace bench {
namespace {

using namespace brimlet;

/// The wallets are paid in the first block; the others are foreign traffic.
constexpr std::uint32_t PAYDAY = 1;
constexpr std::uint32_t BLOCKS = 2'000;
constexpr std::uint32_t TIP = PAYDAY + BLOCKS;
constexpr std::size_t OUTPUTS_IN_BLOCK = 10;
constexpr std::size_t OUTPUTS = BLOCKS * OUTPUTS_IN_BLOCK;
constexpr std::size_t MANY_NOTES = 200;
/// Noise only ever adds, so each figure is the least of some rounds.
constexpr int ROUNDS = 3;

struct Cost {
  double seconds = std::numeric_limits<double>::infinity();
  double peak_mib = std::numeric_limits<double>::infinity();
};

/// One whole sync pass of a wallet that has scanned up to some height, to be repeated.
class TimedPass {
 public:
  TimedPass(const NodeProcess& node, const test::Account& account, std::size_t notes, std::uint32_t scanned)
      : job_{.rpc = node.config,
             .network = Network::Regtest,
             .keys = account.keys,
             .scan_progress = std::make_shared<sapling::ScanProgress>()} {
    // Scans up to the starting height here, outside the timed part, so that a measured pass has
    // only the later blocks left to do.
    const auto found = must(sapling::scan_view(job_.sapling.edit(), job_.network, job_.keys, node.client(),
                                               scanned, *job_.scan_progress, std::nullopt));
    invariant(found.notes_found == notes, "the scan missed notes");
  }

  void measure() {
    const auto pass = [this] {
      // Runs a copy, because a run advances the job's state: the original stays at its starting
      // height and every round scans the same blocks again. Without a time budget the pass can go
      // on to the tip, and the check below keeps a pass that stopped short from counting as a fast
      // one.
      const auto outcome = sync::SyncJob(job_).run(std::nullopt, platform::system_clock());
      must(outcome.node);
      invariant(must(*outcome.scan).scanned_to == TIP, "the pass ended early");
    };
    // The timer sits inside the memory measurement, so resetting and reading the peak are not
    // timed. The two minima are kept apart and may come from different rounds.
    const double peak_mib = peak_mib_of([&] { best.seconds = std::min(best.seconds, seconds_of(pass)); });
    best.peak_mib = std::min(best.peak_mib, peak_mib);
  }

  Cost best;

 private:
  sync::SyncJob job_;
};

template <class Pool>
std::string chain_arguments(const test::Account& with_one, const test::Account& with_many) {
  std::string arguments = fmt::format(" --pay {} 1000 ''", with_one.address_text<Pool>());
  const std::string payment = fmt::format(" --pay {} 1000 ''", with_many.address_text<Pool>());
  for (std::size_t i = 0; i < MANY_NOTES; ++i) arguments += payment;
  return traffic_arguments<Pool>(arguments, BLOCKS, OUTPUTS_IN_BLOCK);
}

template <class Pool>
void measure_pool(Report& report) {
  const test::Account with_one(1);
  const test::Account with_many(2);
  const NodeProcess node(chain_arguments<Pool>(with_one, with_many));
  TimedPass whole(node, with_one, 1, PAYDAY);
  TimedPass many_notes(node, with_many, MANY_NOTES, PAYDAY);
  // Starts at height 2001 - 500 = 1501 and so scans 500 blocks, against the 2,000 of the whole
  // pass.
  TimedPass quarter(node, with_one, 1, TIP - BLOCKS / 4);

  double floor = std::numeric_limits<double>::infinity();
  for (int round = 0; round < ROUNDS; ++round) {
    // Begins after the payday block, since the floor insists that no output opens with these keys,
    // and the payment to this account would.
    const auto [seconds, outputs] = floor_seconds<Pool>(node, with_one.keys, PAYDAY + 1, TIP);
    invariant(outputs == OUTPUTS, "the chain is not the one asked for");
    floor = std::min(floor, seconds);
    // Each round times the floor and all three passes in turn, so a slow spell of the machine is
    // less likely to fall on one side of a ratio only.
    for (TimedPass* pass : {&quarter, &whole, &many_notes}) pass->measure();
  }

  const auto line = [&](std::string_view what, double limit, double value, double base,
                        std::string_view unit) {
    report.at_most(fmt::format("{} scan, {}", Pool::NAME, what), value / base, limit,
                   fmt::format("{:.2f} against {:.2f} {}", value, base, unit));
  };
  // Spreads a pass over its 20,000 outputs: the factor is 50, so 0.8 s becomes 40 µs an output.
  constexpr double TO_MICROS_EACH = 1e6 / OUTPUTS;
  line("whole pass to floor", 0.75, whole.best.seconds * TO_MICROS_EACH, floor * TO_MICROS_EACH,
       "µs an output");
  line("200 notes to 1", 1.25, many_notes.best.seconds, whole.best.seconds, "s");
  // Time may grow in step with the blocks, with a tenth to spare (4 times 1.1), while the peak
  // memory below must stay nearly level.
  line("time of four times the blocks", 4.4, whole.best.seconds, quarter.best.seconds, "s");
  line("memory of four times the blocks", 1.2, whole.best.peak_mib, quarter.best.peak_mib, "MiB");
}

}  // namespace

void run(Report& report) {
  measure_pool<zcash::Orchard>(report);
  measure_pool<zcash::Sapling>(report);
}

}  // namespace bench
