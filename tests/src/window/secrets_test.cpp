// What the program's processes keep of a passphrase and a recovery phrase typed into its window, key by key.
#include <fmt/core.h>
#include <unistd.h>

#include "src/app/setup.h"
#include "tests/host/home.h"
#include "tests/node/test_node.h"
#include "tests/src/window/browser.h"
#include "tests/src/window/node_choice.h"
#include "tests/support/masked.h"
#include "tests/support/memory_search.h"
#include "tests/support/results.h"

namespace brimlet {
namespace {

using testing::Gt;

// Unlike the other tests' secrets, neither stands in the test's program in the clear.
constexpr test::Masked PASSPHRASE = test::masked("lantern velvet 4827 quarry");
constexpr test::Masked PHRASE = test::masked(
    "seek gentle tackle ridge almost scan employ grape idle junior tooth gather news balcony balance shallow "
    "truly border spare shove diagram enroll green artist");

/// This process is the program: the real window and the real commands, with the test node behind them.
class WindowSecrets : public testing::Test {
 protected:
  void SetUp() override { test::start_on_regtest(browser, node); }

  void key_in(std::string_view id, const test::Masked& secret) {
    browser.key_in(id, secret.size(), [&](std::size_t index) { return secret.at(index); });
  }

  void wait_until_open() {
    browser.wait_until(fmt::format("textOf($('#sync-label')) === 'Synced · block {}'", node.height()));
  }

  void lock() {
    browser.click("Lock wallet");
    browser.wait_for_page("unlock.html");
    // In a web content process of its own, which still knows the network that the page shows.
    EXPECT_EQ(browser.eval("sessionStorage.getItem('network')"), "Regtest");
  }

  /// This process and every one that it started: the web engine's, and the display server.
  static test::SearchReport search() {
    test::SearchReport report = test::search_memory(getpid(), PASSPHRASE, PHRASE);
    EXPECT_TRUE(report.complete()) << report.describe();
    return report;
  }

  test::Home home;
  test::TestNode node{{.nu1 = 1, .height = 3}};
  commands::Dispatcher dispatcher{must(app::setup())};
  test::Browser browser{std::bind_front(&commands::Dispatcher::invoke_handler, &dispatcher)};
};

TEST_F(WindowSecrets, NoneAreLeftInAnyProcessOnceTheWalletIsLocked) {
  browser.click("RESTORE FROM SEED");
  key_in("phrase", PHRASE);
  key_in("pass", PASSPHRASE);
  key_in("pass2", PASSPHRASE);
  browser.click("RESTORE WALLET");
  wait_until_open();
  // The open wallet holds both, so the search can find them.
  const test::SearchReport restored = search();
  EXPECT_THAT(restored.hits_of("passphrase"), Gt(0U)) << restored.describe();
  EXPECT_THAT(restored.hits_of("words 1-3"), Gt(0U)) << restored.describe();

  lock();
  const test::SearchReport after_restore = search();
  EXPECT_EQ(after_restore.total_hits(), 0U) << after_restore.describe();

  key_in("pass", PASSPHRASE);
  browser.press("Return");
  wait_until_open();
  const test::SearchReport unlocked = search();
  EXPECT_THAT(unlocked.hits_of("passphrase"), Gt(0U)) << unlocked.describe();

  lock();
  const test::SearchReport after_unlock = search();
  EXPECT_EQ(after_unlock.total_hits(), 0U) << after_unlock.describe();
}

}  // namespace
}  // namespace brimlet
