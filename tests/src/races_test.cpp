// Most telling under the preset "tsan".
#include <thread>

#include "tests/host/home.h"
#include "tests/host/in_process.h"
#include "tests/src/hooked_clock.h"
#include "tests/support/fake_clock.h"
#include "wallet/amount.h"

namespace {

using namespace std::chrono_literals;
using testing::AnyOf;

constexpr std::uint64_t ROUNDS = 4;
constexpr std::uint64_t PAYMENT_ZATS = 10'000;

const auto LOCKED = FailsWith("The wallet is locked.");

// Calls the commands in turn until it is told to stop. Either outcome is right, since the wallet
// may be locked or unlocked between any two calls; any other failure is not.
void poll(test::InProcess& program, const std::stop_token& stop) {
  while (!stop.stop_requested()) {
    for (const char* command : {"wallet_overview", "wallet_history", "scan_progress", "app_state",
                                "settings_get", "receive_address", "node_retry"})
      EXPECT_THAT(program.call(command), AnyOf(Succeeds(), LOCKED)) << command;
    std::this_thread::sleep_for(5ms);
  }
}

TEST(Races, LockingUnlockingAndPollingBesideTheWorkerLoseNothing) {
  const test::Home home;
  test::TestNode node({.nu1 = 1, .height = 1});
  test::HookedClock clock;
  test::InProcess program(clock);
  program.restore_on(node);
  program.synced_with(node);
  // Fetched before the race starts, because a locked wallet would refuse it.
  const std::string payee = program.address("receive_unified_address");
  const std::string passphrase = test::Json{{"passphrase", test::TEST_PASSPHRASE}}.dump();

  std::set<std::string> handed_out;
  {
    const auto poller = [&](const std::stop_token& stop) { poll(program, stop); };
    // At the end of the block each jthread asks its poller to stop and joins it, so nothing polls
    // during the final checks.
    const std::jthread pollers[] = {std::jthread(poller), std::jthread(poller)};
    for (std::uint64_t round = 0; round < ROUNDS; ++round) {
      // The lock comes while a pass fetches blocks, or while it saves them.
      node.clear_requests();
      node.fund(payee, PAYMENT_ZATS);
      // The earlier requests were cleared, so a "getblock" counted here was sent in this round.
      test::wait_until([&] { return node.calls("getblock") > 0; }, "a scan");
      auto address = program.start("receive_new_address");
      // Moves the lock through the pass: it comes after 0, 20, 40 and 60 ms.
      std::this_thread::sleep_for(round * 20ms);
      auto lock = program.start("lock_wallet");
      auto early_unlock = program.start("unlock", passphrase);

      EXPECT_THAT(lock.get(), Succeeds());
      early_unlock.wait();  // Refused if it found the file still in use.
      const test::Answer answer = address.get();
      EXPECT_THAT(answer, AnyOf(Succeeds(), LOCKED));
      // A second insertion of the same address fails, which would mean that a lock lost the save
      // of the first.
      EXPECT_TRUE(!answer || handed_out.insert(answer->at("addr")).second);
      // The early unlock may have worked or not. Either way the next round must start with an open
      // wallet.
      if (program.ok("app_state")["unlocked"] == false) must(program.unlock());
    }
  }

  // Four payments of 10,000 make 40,000, or 0.00040000 BLT, if no pass lost or doubled one.
  EXPECT_EQ(program.synced_with(node)["total"], brimlet::format_blt(ROUNDS * PAYMENT_ZATS) + " BLT");
  EXPECT_FALSE(handed_out.contains(program.address("receive_new_address")));
  EXPECT_THAT(program.log(), testing::Not(testing::HasSubstr("panic")));
}

TEST(Races, LockThatFindsTheWalletBusyLeavesItsBackupToCheck) {
  const test::Home home;
  test::TestNode node;
  test::FakeClock clock;  // Which runs out the lock's deadline at once.
  test::InProcess program(clock);
  must(program.set(test::own_node_settings(node)));
  must(program.create());
  {
    const auto busy = program.state().wallet.lock();
    EXPECT_THAT(program.call("lock_wallet"),
                FailsWith("The wallet is busy signing or saving. Try again in a moment."));
  }
  // This sentence, instead of the one for a locked wallet, shows that the failed lock closed
  // nothing.
  EXPECT_THAT(program.call("receive_new_address"), FailsWith("Finish checking your recovery phrase first."));
  // The words can still be shown, so the setup waiting for its check was not thrown away.
  EXPECT_THAT(program.call("onboard_reveal"), Succeeds());
}

}  // namespace
