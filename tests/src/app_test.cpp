/*
 * Tests what the application does around its commands: writing and rotating the log, turning
 * exceptions into log lines, finding its folders and waiting for the wallet's lock. Most checks
 * read the log file back from disk, and each of those starts with a fresh one. Settings and
 * folders come from environment variables that a test changes step by step, so the order of
 * statements matters there.
 */
#include <thread>

#include "src/app/log.h"
#include "src/app/panic_hook.h"
#include "src/app/setup.h"
#include "src/app/state.h"
#include "tests/host/home.h"
#include "tests/support/fake_clock.h"
#include "tests/support/results.h"

namespace brimlet::app {
namespace {

using namespace std::chrono_literals;
using testing::EndsWith;
using testing::HasSubstr;
using testing::MatchesRegex;

TEST(Log, WritesOneStampedLineForEachMessage) {
  const Path file = test::fresh_own_log();
  // The carriage return and the line feed each become " | ", hence the two spaces between the bars
  // below. A message can therefore never pass for two log lines.
  log_line(Level::Info, "one\r\ntwo");
  log_line(Level::Error, "three");
  const std::string stamp = "20[0-9]{2}-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9]Z";
  EXPECT_THAT(test::read_text(file),
              MatchesRegex(stamp + " INFO one \\|  \\| two\n" + stamp + " ERROR three\n"));
}

TEST(Log, RotatesAtOneMebibyte) {
  const Path file = test::fresh_own_log();
  const Path rotated = platform::with_suffix(file, ".1");
  test::write_text(rotated, "older");
  // One byte below the limit. The size is looked at before the write, so "fits" is still appended
  // here, although it takes the file past 1 MiB.
  test::write_text(file, std::string((1 << 20) - 1, 'x'));
  log_line(Level::Info, "fits");
  EXPECT_EQ(test::read_text(rotated), "older");

  // Cuts the file back to exactly the limit, where the next line must rotate it. The rotated file
  // then replaces "older", and both files end up readable by their owner alone.
  std::filesystem::resize_file(file, 1 << 20);
  std::filesystem::permissions(file, std::filesystem::perms(0644));  // As an older version left it.
  log_line(Level::Info, "next");
  EXPECT_EQ(file_size(rotated), 1U << 20);
  EXPECT_THAT(test::read_text(file), MatchesRegex("[^ ]+ INFO next\n"));
  for (const Path& written : {file, rotated})
    EXPECT_EQ(status(written).permissions(), std::filesystem::perms(0600)) << written;
}

TEST(PanicHook, NamesThreadAndPlaceAndCutsLongMessages) {
  // Calls the hook on a thread of its own, so that the name given there does not stay with the
  // test's thread, and joins it before reading the log. A null name leaves the thread unnamed.
  const auto logged = [](const auto& panic, const char* thread_name) {
    const Path file = test::fresh_own_log();
    std::thread([&] {
      if (thread_name != nullptr) name_this_thread(thread_name);
      panic_hook(std::make_exception_ptr(panic));
    }).join();
    return test::read_text(file);
  };
  std::string longest;
  // Makes 2,000 characters in 4,000 bytes, the longest message that is logged whole. One more "x"
  // is replaced by "…".
  for (int count = 0; count < 2000; ++count) longest += "é";

  EXPECT_THAT(logged(platform::Panic("broken", std::source_location::current()), "wallet-sync"),
              MatchesRegex(".* ERROR panic in thread 'wallet-sync' at .*app_test.cpp:[0-9]+: broken\n"));
  EXPECT_THAT(logged(42, nullptr), EndsWith("'unnamed' at unknown:0: (non-string panic payload)\n"));
  EXPECT_THAT(logged(std::runtime_error(longest), nullptr), EndsWith(": " + longest + "\n"));
  EXPECT_THAT(logged(std::runtime_error(longest + "x"), nullptr), EndsWith(": " + longest + "…\n"));
}

TEST(PanicHookDeathTest, LogsAPanicThatEndsTheProcess) {
  const Path file = test::fresh_own_log();
  const auto panic_uncaught = [] {
    install_panic_hook();
    try {
      platform::panic("nobody expects this");
    } catch (...) {
      // Inside the handler the exception is still the current one, so a terminate handler can get
      // at it.
      std::terminate();
    }
  };
  EXPECT_DEATH(panic_uncaught(), "nobody expects this");
  // The panic happened in the child process of the death test. The file on disk is what brings its
  // line back here.
  EXPECT_THAT(test::read_text(file), HasSubstr("ERROR panic in thread 'main' at "));
}

TEST(Setup, TakesItsFoldersFromTheEnvironmentOrElseFromHome) {
  const test::Home home;
  const Path log = test::fresh_own_log();
  test::write_text(home.settings_file(), R"({"network":"Testnet"})");
  EXPECT_EQ(settings::wallet_file_path(*must(setup())), home.wallet_file("testnet"));
  EXPECT_THAT(test::read_text(log), EndsWith("INFO settings folder overridden by BRIMLET_GUI_CONFIG_DIR\n"));

  // With the folder's variable gone, the settings written above are out of reach, and the wallet
  // file is named after the default, Mainnet.
  const test::ScopedEnv no_config_dir("BRIMLET_GUI_CONFIG_DIR", std::nullopt);
  const test::ScopedEnv no_wallet_dir("BRIMLET_GUI_WALLET_DIR", std::nullopt);
  EXPECT_EQ(settings::wallet_file_path(*must(setup())),
            home.path() / "Library/Application Support/brimlet-wallet/mainnet.wallet");

  // An empty HOME counts as none at all.
  const test::ScopedEnv no_home("HOME", "");
  EXPECT_THAT(setup(), FailsWith(HasSubstr("no home folder")));
}

TEST(WalletLock, GivesUpAtItsDeadline) {
  test::FakeClock clock;
  AppState state{clock};
  {
    const auto held = must(lock_wallet_with_deadline(state, 2s));
    std::thread([&] {
      EXPECT_THAT(lock_wallet_with_deadline(state, 2s),
                  FailsWith("The wallet is busy signing or saving. Try again in a moment."));
    }).join();
  }
  EXPECT_THAT(lock_wallet_with_deadline(state, 2s), Succeeds());
  // The failed attempt alone used up the fake clock's 2 s; the two that got the lock took no time.
  EXPECT_EQ(clock.now().time_since_epoch(), 2s);
}

}  // namespace
}  // namespace brimlet::app
