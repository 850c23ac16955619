// What the program's processes keep of a passphrase and a recovery phrase that passed through its window:
// typed key by key, or shown on the backup page.
#include <fmt/core.h>
#include <unistd.h>

#include <memory>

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

// Unlike the other tests' secrets, neither stands in the test's program in the clear, and nor does the phrase
// of a new wallet, which the test reads from the page only masked.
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

  /// With the pointer, as a person does, so that the focus leaves the field that had it.
  void click(std::string_view button) { browser.point_and_click(button); }

  void choose_passphrase(std::string_view button) {
    key_in("pass", PASSPHRASE);
    key_in("pass2", PASSPHRASE);
    click(button);
  }

  void wait_until_open() {
    browser.wait_until(fmt::format("textOf($('#sync-label')) === 'Synced · block {}'", node.height()));
  }

  /// The words that the backup page shows, once it shows them.
  test::Masked shown_words() {
    browser.wait_for_text("Hide words");
    const std::string keystream = test::Masked::keystream_hex(test::Masked::CAPACITY);
    const auto words = test::Masked::from_hex(browser.eval(fmt::format("maskedWords('{}')", keystream)));
    if (!words) throw std::runtime_error("the page shows no words");
    return *words;
  }

  /// From the welcome page to the backup page of a new wallet.
  test::Masked create() {
    click("CREATE A NEW WALLET");
    choose_passphrase("CONTINUE");
    return shown_words();
  }

  /// From the backup page through the check, rightly answered, to the open wallet.
  void check(const test::Masked& phrase) {
    click("I WROTE THEM DOWN");
    browser.wait_until("$$('fieldset').length === 3");
    EXPECT_EQ(browser.eval(fmt::format("pickMaskedWords('{}', '{}')", phrase.hex(),
                                       test::Masked::keystream_hex(phrase.size()))),
              "true");
    click("OPEN MY WALLET");
    wait_until_open();
  }

  void lock() {
    click("Lock wallet");
    browser.wait_for_page("unlock.html");
    // In a web content process of its own, which still knows the network that the page shows.
    EXPECT_EQ(browser.eval("sessionStorage.getItem('network')"), "Regtest");
  }

  /// As a person closing the window and starting the program again finds it: the wallet closed, the start
  /// page in the window.
  void restart() {
    dispatcher.reset();
    dispatcher = std::make_unique<commands::Dispatcher>(must(app::setup()));
    browser.eval("go('index.html')");  // Which goes on to the unlock page at once.
  }

  /// This process and every one that it started: the web engine's, and the display server.
  static test::SearchReport search(const test::Masked& phrase) {
    test::SearchReport report = test::search_memory(getpid(), PASSPHRASE, phrase);
    EXPECT_TRUE(report.complete()) << report.describe();
    return report;
  }

  /// That the search would find them where they are, so that finding none later means something.
  static void expect_found(const test::Masked& phrase) {
    const test::SearchReport report = search(phrase);
    EXPECT_THAT(report.hits_of("words 1-3"), Gt(0U)) << report.describe();
    EXPECT_THAT(report.hits_of("passphrase"), Gt(0U)) << report.describe();
  }

  static void expect_none_left(const test::Masked& phrase, std::string_view road) {
    const test::SearchReport report = search(phrase);
    EXPECT_EQ(report.total_hits(), 0U) << road << ": " << report.describe();
  }

  /// Also once the window has had time to let go of what it would only let go of late.
  void expect_none_left_then_or_later(const test::Masked& phrase, std::string_view road) {
    expect_none_left(phrase, road);
    browser.eval("new Promise((later) => setTimeout(later, 5000))");
    expect_none_left(phrase, fmt::format("{}, 5 s later", road));
  }

  test::Home home;
  test::TestNode node{{.nu1 = 1, .height = 3}};
  std::unique_ptr<commands::Dispatcher> dispatcher =
      std::make_unique<commands::Dispatcher>(must(app::setup()));
  test::Browser browser{[this](std::string_view name, platform::SecretString arguments, const auto& respond) {
    dispatcher->invoke_handler(name, std::move(arguments), respond);
  }};
};

TEST_F(WindowSecrets, NoneAreLeftInAnyProcessOnceTheWalletIsLocked) {
  click("RESTORE FROM SEED");
  key_in("phrase", PHRASE);
  choose_passphrase("RESTORE WALLET");
  wait_until_open();
  // The open wallet holds both.
  expect_found(PHRASE);

  lock();
  expect_none_left(PHRASE, "restored, then locked");

  key_in("pass", PASSPHRASE);
  browser.press("Return");
  wait_until_open();
  expect_found(PHRASE);

  lock();
  expect_none_left(PHRASE, "unlocked, then locked");
}

TEST_F(WindowSecrets, NoneAreLeftOnceAPageThatHeldThemIsLeftByBack) {
  click("RESTORE FROM SEED");
  key_in("phrase", PHRASE);
  key_in("pass", PASSPHRASE);
  key_in("pass2", PASSPHRASE);
  expect_found(PHRASE);
  click("Back");
  browser.wait_for_page("welcome.html");
  expect_none_left(PHRASE, "the restore page, typed in and left");

  const test::Masked first = create();
  expect_found(first);
  click("Back");
  browser.wait_for_page("welcome.html");
  expect_none_left(first, "the words page of a new wallet, left");

  const test::Masked second = create();
  click("I WROTE THEM DOWN");
  browser.wait_until("$$('fieldset').length === 3");
  expect_found(second);  // The unfinished wallet holds both.
  click("Back");
  browser.wait_for_page("welcome.html");
  expect_none_left(second, "the check page of a new wallet, left");
}

// What the editor of a text area hands the window stays there until something else takes its place, so the
// phrase is typed into each text area as the last field, as a person mending a word would.
TEST_F(WindowSecrets, NoneAreLeftOfTheRestorePageWhenThePhraseIsTypedLast) {
  click("RESTORE FROM SEED");
  key_in("pass", PASSPHRASE);
  key_in("pass2", PASSPHRASE);
  key_in("phrase", PHRASE);
  expect_found(PHRASE);
  click("Back");
  browser.wait_for_page("welcome.html");
  expect_none_left_then_or_later(PHRASE, "the restore page, the phrase typed last, left");

  click("RESTORE FROM SEED");
  key_in("pass", PASSPHRASE);
  key_in("pass2", PASSPHRASE);
  key_in("phrase", PHRASE);
  click("RESTORE WALLET");
  wait_until_open();
  lock();
  expect_none_left_then_or_later(PHRASE, "restored with the phrase typed last, then locked");
}

TEST_F(WindowSecrets, NoneAreLeftOfAMemoOnceTheWalletIsLocked) {
  click("RESTORE FROM SEED");
  key_in("phrase", PHRASE);
  choose_passphrase("RESTORE WALLET");
  wait_until_open();

  for (const std::string_view tab : {"", "Overview"}) {
    click("Send");
    key_in("memo", PHRASE);
    if (!tab.empty()) click(tab);
    lock();
    expect_none_left_then_or_later(
        PHRASE, fmt::format("a memo typed, then {}locked", tab.empty() ? "" : "another tab, then "));

    key_in("pass", PASSPHRASE);
    browser.press("Return");
    wait_until_open();
  }

  // What the window withholds from the input method, it withholds only from pages that are left: here the
  // input method still composes a character from its code.
  click("Send");
  browser.wait_until("focusOn('memo')");
  for (const char* keys : {"Control_L+Shift_L+u", "e", "9", "space"}) browser.press(keys);
  browser.wait_until("$('#memo').value === '\\u00e9'");
}

TEST_F(WindowSecrets, NoneAreLeftOnceANewWalletIsCheckedAndLocked) {
  const test::Masked phrase = create();
  check(phrase);
  expect_found(phrase);

  lock();
  expect_none_left(phrase, "a new wallet, checked, then locked");
}

TEST_F(WindowSecrets, NoneAreLeftOnceAnUncheckedBackupIsShownAgainAndLeft) {
  const test::Masked phrase = create();
  restart();
  browser.wait_for_page("unlock.html");
  key_in("pass", PASSPHRASE);
  browser.press("Return");
  EXPECT_EQ(shown_words().hex(), phrase.hex());
  expect_found(phrase);

  click("Back");  // Which closes the wallet that the check never finished.
  browser.wait_for_page("unlock.html");
  expect_none_left(phrase, "an unchecked backup, shown again and left");
}

}  // namespace
}  // namespace brimlet
