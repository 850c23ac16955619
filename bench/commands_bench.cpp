// Whether the wallet page's poll is still answered at once while a payment is being proved, and whether the
// first payment after an unlock waits for anything that the next one does not.
#include <fmt/core.h>

#include <limits>
#include <thread>

#include "bench/harness.h"
#include "platform/panic.h"
#include "tests/host/home.h"
#include "tests/host/host_process.h"
#include "tests/host/in_process.h"

namespace {

using namespace std::chrono_literals;

constexpr double MOST_SLOWDOWN = 5;
constexpr double UNNOTICED_MS = 1;
constexpr std::size_t IDLE_POLLS = 200;
constexpr double MOST_FIRST_TO_SECOND = 1.15;
/// Between a preview and its confirmation, as a person reads the screen.
constexpr auto READING = 3s;

double median_poll_ms(test::Client& program, const std::function<bool(std::size_t polls)>& enough) {
  std::vector<double> samples;
  while (!enough(samples.size())) {
    samples.push_back(1000 * bench::seconds_of([&] { program.ok("wallet_overview"); }));
    std::this_thread::sleep_for(5ms);
  }
  return bench::median(samples);
}

test::Json shielded_payment(const std::string& to) {
  const test::Json request{{"to", to}, {"amount", "0.5"}, {"max", false}, {"fromShielded", true}};
  return {{"req", request}};
}

void measure_poll_while_proving(bench::Report& report) {
  const test::Home home;
  test::TestNode node({.nu1 = 1});
  test::InProcess program;
  program.restore_on(node);
  const std::string address = program.address("receive_unified_address");
  for (int note = 0; note < 50; ++note) node.pay(address, 100'000'000);
  node.mine();
  const test::Json request{{"to", address}, {"amount", "1.5"}, {"max", false}, {"fromShielded", true}};
  const test::Json preview = program.ok("send_preview", {{"req", request}});

  const double idle = median_poll_ms(program, [](std::size_t polls) { return polls == IDLE_POLLS; });
  auto payment = program.start("send_confirm", test::Json{{"id", preview["id"]}}.dump());
  const double signing =
      median_poll_ms(program, [&](std::size_t) { return payment.wait_for(0s) == std::future_status::ready; });
  must(payment.get());

  report.target("wallet_overview while a payment is proved",
                fmt::format("{:.3f} ms, {:.2f} times the idle {:.3f} ms (at most {} times, or under {} ms)",
                            signing, signing / idle, idle, MOST_SLOWDOWN, UNNOTICED_MS),
                signing <= MOST_SLOWDOWN * idle || signing < UNNOTICED_MS);
}

/// In programs of their own, whose proving key nobody has built yet. The node, which checks the proofs, runs
/// here and has its keys from the measurement before. The least time of each payment, over programs in turn,
/// stands up better to a machine whose speed wanders.
void measure_first_payment(bench::Report& report) {
  constexpr int PROGRAMS = 2;
  const test::Home home;
  test::TestNode node({.nu1 = 1});
  std::string address;
  {
    test::HostProcess restoring;
    restoring.restore_on(node);
    address = restoring.address("receive_unified_address");
    for (int note = 0; note < 2 * PROGRAMS; ++note) node.pay(address, 100'000'000);
    node.mine();
    restoring.synced_with(node);
    platform::invariant(restoring.quit() == 0, "command-host did not end in order");
  }

  double first = std::numeric_limits<double>::infinity();
  double second = first;
  double peak = 0;
  for (int round = 0; round < PROGRAMS; ++round) {
    test::HostProcess program;
    must(program.unlock());
    const auto seconds_to_pay = [&] {
      const test::Json preview = program.ok("send_preview", shielded_payment(address));
      std::this_thread::sleep_for(READING);
      const double seconds = bench::seconds_of([&] { must(program.confirm(preview)); });
      node.mine();
      program.synced_with(node);
      return seconds;
    };
    first = std::min(first, seconds_to_pay());
    second = std::min(second, seconds_to_pay());
    peak = std::max(peak, bench::status_mib("VmHWM", std::to_string(program.pid())));
    platform::invariant(program.quit() == 0, "command-host did not end in order");
  }
  report.at_most("first payment to second", first / second, MOST_FIRST_TO_SECOND,
                 fmt::format("send_confirm {:.2f} s against {:.2f} s, the least of {} programs, their peak "
                             "{:.0f} MiB",
                             first, second, PROGRAMS, peak));
}

}  // namespace

void bench::run(Report& report) {
  measure_poll_while_proving(report);
  measure_first_payment(report);
}
