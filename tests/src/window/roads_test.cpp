// The roads a person takes, through the real web view and the real commands to the test node.
#include <fmt/core.h>
#include <webkit2/webkit2.h>

#include "src/app/setup.h"
#include "tests/host/home.h"
#include "tests/node/test_node.h"
#include "tests/src/window/browser.h"
#include "tests/src/window/node_choice.h"
#include "tests/support/results.h"
#include "tests/wallet/sapling/account.h"

namespace brimlet {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

// Amounts handed to the node count units of which 100,000,000 make one BLT, so 2 * BLT is shown as
// "2.00000000 BLT".
constexpr std::uint64_t BLT = 100'000'000;
// The sign № lies outside ASCII, so creating, restoring and unlocking all have to treat such a
// passphrase alike.
constexpr const char* PASSPHRASE = "pass phrase №1";
// Twenty-four words. The last one also carries the phrase's checksum, so changing a word would
// most likely make the phrase invalid.
constexpr const char* PHRASE =
    "legal winner thank year wave sausage worth useful legal winner thank year wave sausage worth useful "
    "legal winner thank year wave sausage worth title";
// Pages must show this text letter for letter. Parsed as HTML it would lose its tags and turn
// "&amp;" into "&"; taken as a template it would have {{title}} filled in. Either way a comparison
// with the shown text fails.
constexpr const char* MARKUP = "<img src=x onerror=alert(1)><b>bold</b> &amp; {{title}}";

/// The key whose secret is 1.
constexpr const char* FOREIGN_KEY = "cMahea7zqjxrtgAbB7LSGbcQUr1uX1ojuat9jZodMN87JcbXMTcA";

/// Starts on the welcome page, with the node chosen in the settings.
class Roads : public testing::Test {
 protected:
  void SetUp() override { test::start_on_regtest(browser, node); }

  // Fills in both fields every time, because a refused attempt may have blanked them.
  void choose_passphrase(const char* button) {
    browser.type("pass", PASSPHRASE);
    browser.type("pass2", PASSPHRASE);
    browser.click(button);
  }

  // Leaves the birthday empty, and returns once the wallet has caught up with the node, so that
  // callers can go straight on to addresses and coins.
  void restore() {
    browser.click("RESTORE FROM SEED");
    browser.type("phrase", PHRASE);
    choose_passphrase("RESTORE WALLET");
    wait_until_synced(node);
  }

  // The height is read once, when the script is put together: for a node at height 7 the label
  // must become "Synced · block 7". The node is a parameter because a test may move the wallet to
  // another one.
  void wait_until_synced(const test::TestNode& with) {
    browser.wait_until(fmt::format("textOf($('#sync-label')) === 'Synced · block {}'", with.height()));
  }

  /// Spares the test the worker's pause between two passes.
  void wake_worker() { browser.eval("api('node_retry')"); }

  // Meant for use after the node has mined. Without a new block the label may match already, and
  // the wait would then prove nothing about the latest pass.
  void sync() {
    wake_worker();
    wait_until_synced(node);
  }

  // Asks the wallet itself, so it works whichever page is shown as long as a wallet is open. The
  // inner parentheses matter: without them `.addr` would be read from the promise and not from its
  // answer.
  std::string address(const char* command) {
    return browser.eval(fmt::format("(await api('{}')).addr", command));
  }

  /// Confirms the preview that is shown, and has the node mine it.
  void confirm(const char* button) {
    browser.click(button);
    browser.wait_for_text("The transaction was accepted by the node.");
    // Exactly one transaction may be waiting, and it must be the one that the page names. The
    // mempool therefore has to be empty before the preview is confirmed.
    EXPECT_THAT(node.mempool(), testing::ElementsAre(browser.text(".address")));
    browser.click("Back to overview");
    // Has to come before the mining, after which the entry would no longer count as unconfirmed.
    browser.wait_for_text("Unconfirmed", ".entry");
    node.mine();
    sync();
  }

  // The fields are built in this order and destroyed in reverse. The browser keeps a pointer to
  // the dispatcher, so the dispatcher must be declared before it and outlive it.
  test::Home home;
  test::TestNode node{{.nu1 = 1, .height = 3}};
  commands::Dispatcher dispatcher{must(app::setup())};
  test::Browser browser{std::bind_front(&commands::Dispatcher::invoke_handler, &dispatcher)};
};

TEST_F(Roads, CreateBackUpAndCheck) {
  // Each page that held a secret is left for a new web content process.
  const int ended_before = browser.ended_processes();

  browser.click("CREATE A NEW WALLET");
  browser.type("pass", PASSPHRASE);
  browser.type("pass2", "another passphrase");
  browser.click("CONTINUE");
  browser.wait_for_text("The two passphrases don’t match.");
  // The two values are joined, so the result is empty only if both fields were blanked.
  EXPECT_EQ(browser.value("pass") + browser.value("pass2"), "");

  // Going back abandons the wallet.
  choose_passphrase("CONTINUE");
  browser.wait_for_text("Hide words");
  browser.click("Back");
  browser.click("CREATE A NEW WALLET");
  EXPECT_FALSE(std::filesystem::exists(home.wallet_file()));

  choose_passphrase("CONTINUE");
  browser.click("Hide words");
  EXPECT_EQ(browser.eval("$$('.words').length"), "0");
  browser.click("Show words");
  // Takes the second span of each pair, in page order, so that word 1 has index 0. The JSON text
  // is also a valid script literal, and is pasted as such into the script that answers the
  // questions. It has to be read now, while the words are on show.
  const std::string paper = browser.eval("JSON.stringify($$('.words span + span').map(textOf))");
  browser.click("I WROTE THEM DOWN");

  // A legend "WORD #5" gives "5" - 1 = 4, the index of the fifth word. With `rightly` true the
  // option equal to that word is clicked, with false the first option that differs from it.
  const auto answer = [&](bool rightly) {
    // Waiting until no option is pressed keeps the second round from acting on the answers of the
    // first.
    browser.wait_until("$$('fieldset').length === 3 && !$('[aria-pressed=true]')");
    for (int question = 0; question < 3; ++question) {
      // Checked with none, one and two questions answered: the button may open up only after the
      // third.
      EXPECT_EQ(browser.eval("findButton('OPEN MY WALLET').disabled"), "true");
      browser.eval(fmt::format(R"js((() => {{
        const group = $$("fieldset")[{}];
        const word = {}[textOf(group.querySelector("legend")).replace("WORD #", "") - 1];
        Array.from(group.elements).find((option) => (textOf(option) === word) === {}).click();
      }})())js",
                               question, paper, rightly));
    }
    browser.click("OPEN MY WALLET");
  };
  // Wrong answers must not leave the check page, or the count of ended processes below would be
  // higher than five.
  answer(false);
  browser.wait_for_text("That doesn’t match your phrase. Check the paper and try these.");
  answer(true);
  browser.wait_for_text("0.00000000 BLT", "#total");
  browser.wait_for_text("No transactions yet.");

  // Leaving the create page and the backup page, twice each, and the check page.
  EXPECT_EQ(browser.ended_processes() - ended_before, 5);
  // The pages must replace one another in the history, so that no step back leads to one that
  // showed the words.
  EXPECT_FALSE(webkit_web_view_can_go_back(browser.web_view()));
  EXPECT_EQ(browser.eval("history.length"), "1");
}

TEST_F(Roads, RestoreLockAndUnlock) {
  browser.click("RESTORE FROM SEED");
  browser.type("phrase", "not a phrase");
  browser.type("birthday", "soon");
  choose_passphrase("RESTORE WALLET");
  browser.wait_until("textOf($('.message'))");
  // An unusable birthday leaves the phrase in place, so that it need not be typed again.
  EXPECT_EQ(browser.value("phrase"), "not a phrase");

  browser.type("birthday", " 2 ");
  browser.click("RESTORE WALLET");
  browser.wait_for_text("That is not a valid recovery phrase.");
  // The array turns into text joined by commas: phrase, birthday and the two passphrases. After
  // the refused phrase only the birthday is left, its spaces included.
  EXPECT_EQ(browser.eval("$$('.field').map((field) => field.value)"), ", 2 ,,");

  browser.type("phrase", PHRASE);
  choose_passphrase("RESTORE WALLET");
  wait_until_synced(node);
  node.fund(address("receive_unified_address"), 2 * BLT);

  browser.click("Lock wallet");
  browser.type("pass", "the wrong passphrase");
  browser.click("UNLOCK");
  browser.wait_for_text("passphrase", ".message");
  EXPECT_EQ(browser.value("pass"), "");
  browser.type("pass", PASSPHRASE);
  browser.click("UNLOCK");
  browser.wait_for_text("2.00000000 BLT", "#total");
}

TEST_F(Roads, ReceiveAndCopy) {
  restore();
  browser.click("Receive");
  // The addresses come with the wallet's answers, so their elements may be there before their text
  // is.
  browser.wait_until("$$('.address').length === 3 && $$('.address').every(textOf)");
  // Rebuilds the code from the drawn squares: the one at column x and row y belongs at index y *
  // size + x, so x = 3, y = 2 at size 21 gives 45. The result must equal the wallet's own string
  // of zeros and ones.
  EXPECT_EQ(browser.eval(R"js((async () => {
    const { size, qr } = await api("receive_unified_address");
    const drawn = Array(size * size).fill(0);
    for (const { x, y } of $$("#unified-qr [x]")) drawn[y.baseVal.value * size + x.baseVal.value] = 1;
    return drawn.join("") === qr && $("#unified-qr").viewBox.baseVal.width === size;
  })())js"),
            "true");

  // Each click turns one more of the three buttons into "Copied".
  std::vector<std::string> copied;
  // The commands stand in the order of the buttons, since a click by text has to reach the next
  // one that still reads "Copy address".
  for (const char* command : {"receive_unified_address", "receive_shielded_address", "receive_address"}) {
    copied.push_back(address(command));
    browser.click("Copy address");
    browser.wait_until(
        fmt::format("$$('button').filter((b) => textOf(b) === 'Copied').length === {}", copied.size()));
    EXPECT_EQ(browser.clipboard(), copied.back());
    EXPECT_THAT(browser.text(), HasSubstr(copied.back()));
  }

  browser.click("New shielded address");
  browser.click("New address");
  // There are two buttons, but all three old addresses have to disappear, the unified one
  // included.
  for (const std::string& old : copied)
    browser.wait_until(fmt::format("!textOf($('body')).includes('{}')", old));
  browser.wait_until("!findButton('Copied')");
}

TEST_F(Roads, SendConfirmAndFindItInTheHistory) {
  restore();
  node.fund(address("receive_unified_address"), 5 * BLT);
  sync();

  const std::string payee = test::Account(1).address_text<zcash::Orchard>();
  browser.click("Send");
  browser.click("#src-shielded");
  browser.type("to", payee);
  browser.type("amt", "50");
  browser.click("Review send");
  browser.wait_for_text("Not enough spendable funds", ".message");
  browser.type("amt", "1.5");
  browser.type("memo", MARKUP);

  // A poll with news draws the whole page anew.
  node.mine();
  sync();
  // The text is inserted at the cursor of the focused field. Getting the memo with "!" at its end
  // shows that the redraw kept the text, the focus and the cursor.
  EXPECT_EQ(browser.eval("document.execCommand('insertText', false, '!'), $('#memo').value"),
            MARKUP + std::string("!"));

  browser.click("Review send");
  browser.wait_for_text("Confirm send");
  for (const char* line : {payee.c_str(), "Amount 1.50000000 BLT", "Network fee 0.00010000 BLT",
                           "Total leaving wallet 1.50010000 BLT", "Shielded notes spent 1", MARKUP}) {
    EXPECT_THAT(browser.text(".figures"), HasSubstr(line));
  }
  // A preview must send nothing: the transaction may reach the node only after the confirmation.
  EXPECT_THAT(node.mempool(), IsEmpty());
  confirm("Confirm and send");
  // 5 - 1.5 - 0.0001 = 3.4999: the payee is not an account of this wallet, so the whole amount and
  // the fee are gone.
  EXPECT_EQ(browser.text("#total"), "3.49990000 BLT");

  browser.click("History");
  browser.wait_until("$$('.entry').length === 2");
  EXPECT_THAT(browser.text(".entry"), StartsWith("↑ Sent to nure…"));
  EXPECT_THAT(browser.text(".entry"), testing::EndsWith("· 1 confirmation Orchard −1.50010000"));
  browser.click("Send");
  EXPECT_EQ(browser.value("to") + browser.value("amt"), "");
}

TEST_F(Roads, ShieldMinedCoins) {
  restore();
  EXPECT_EQ(browser.eval("$('#shield-btn').disabled"), "true");
  // The reward of this one block goes to the wallet. A block reward can be spent only after 100
  // further blocks, which the next line mines.
  node.mine(1, address("receive_address"));
  node.mine(100);
  sync();
  EXPECT_EQ(browser.text("#transparent-value"), "6.25000000 BLT");

  browser.click("Shield it");
  browser.wait_for_text("into your own shielded (Orchard) address below.");
  confirm("Confirm and shield");
  EXPECT_EQ(browser.text("#transparent-value"), "0.00000000 BLT");
  // 6.25 less a fee of 0.00015.
  EXPECT_EQ(browser.text("#orchard-value"), "6.24985000 BLT");
}

TEST_F(Roads, ImportAKeyAndSweepIt) {
  restore();
  browser.click("Import key");
  browser.click("Import and review");
  EXPECT_EQ(browser.text("#import-note"), "Paste a private key first.");
  browser.type("wif", FOREIGN_KEY);
  browser.click("Import and review");
  EXPECT_EQ(browser.value("wif"), "");
  // The key is imported but its address has no coins yet, so the sweep has to be refused.
  browser.click("Sweep to my wallet");
  browser.wait_for_text("Not enough spendable funds", "#import-note");

  const std::string imported = browser.text("#imported-panel p");
  node.fund(imported, BLT);
  browser.click("Shield this key's coins");
  browser.wait_for_text("Confirm shielding of imported key");
  // A cancelled preview must leave the key's coins free, as the sweep that follows spends the same
  // ones.
  browser.click("Cancel");
  browser.click("Sweep to my wallet");
  browser.wait_for_text("IMPORTED KEY ADDRESS " + imported);
  confirm("Confirm and sweep");
  EXPECT_EQ(node.balance(imported), 0U);
  EXPECT_EQ(browser.text("#orchard-value"), "0.99985000 BLT");
}

TEST_F(Roads, TheNodeGoesAwayAndComesBack) {
  restore();
  const auto dot = [&] { return browser.eval("$('#sync-status span').style.background"); };
  node.stop();
  wake_worker();
  browser.wait_for_text("Can't reach your node", "#offline");
  EXPECT_EQ(dot(), "rgb(232, 84, 58)");

  node.start();
  // The node answers again but refuses this call until the faults are cleared. Its message is
  // foreign text, and must be shown as plain text.
  node.fail("getblockchaininfo", test::fault::RpcError{-1, MARKUP}, test::TestNode::ALWAYS);
  browser.eval("clickOn('Retry')");  // Unless the worker has come by itself.
  browser.wait_for_text(MARKUP, "#sync-detail");

  node.clear_faults();
  // A new block raises the height, so the label from before the outage cannot satisfy the wait in
  // sync().
  node.mine();
  sync();
  EXPECT_EQ(browser.eval("$('#offline')"), "null");
  EXPECT_EQ(dot(), "rgb(242, 104, 34)");
}

TEST_F(Roads, ChangeTheNodeAndThenTheNetwork) {
  restore();
  // Its height differs from that of the first node, so the label "Synced · block 7" can come from
  // this node alone.
  const test::TestNode other({.nu1 = 1, .height = 7});
  browser.click("Settings");
  browser.wait_until(fmt::format("$('#port').value === '{}'", node.port()));
  test::choose_node(browser, other);
  wait_until_synced(other);

  // The Regtest wallet closes, and Testnet has none yet.
  browser.click("Settings");
  browser.wait_until("$('#port')");
  // A field that takes the template's value is built anew at each render, the one of the answer included.
  browser.eval("clickOn('Testnet'), window.beforeTheAnswer = $('#cbspend')");
  browser.wait_until("!beforeTheAnswer.isConnected");
  browser.click("#mode-custom");
  // This node runs Regtest while Testnet is selected, so the test of the connection must fail with
  // a message that names the network found.
  browser.type("nodeurl", other.public_url());
  browser.click("Save and test");
  browser.wait_for_text("Regtest", ".message.error");
  browser.click("Back");
  browser.wait_for_page("welcome.html");
}

}  // namespace
}  // namespace brimlet
