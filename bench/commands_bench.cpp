// Whether the wallet page's poll is still answered at once while a payment is being proved.
#include <fmt/core.h>

#include <thread>

#include "bench/harness.h"
#include "tests/host/home.h"
#include "tests/host/in_process.h"

namespace {

using namespace std::chrono_literals;

constexpr double MOST_SLOWDOWN = 5;
constexpr double UNNOTICED_MS = 1;
constexpr std::size_t IDLE_POLLS = 200;

double median_poll_ms(test::Client& program, const std::function<bool(std::size_t polls)>& enough) {
  std::vector<double> samples;
  while (!enough(samples.size())) {
    samples.push_back(1000 * bench::seconds_of([&] { program.ok("wallet_overview"); }));
    std::this_thread::sleep_for(5ms);
  }
  return bench::median(samples);
}

}  // namespace

void bench::run(Report& report) {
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
