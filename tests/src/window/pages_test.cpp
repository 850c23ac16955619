// What the pages make of answers that come late, out of order or as failures.
#include "tests/src/window/scripted_window.h"

namespace {

using testing::HasSubstr;
using testing::Not;

using StartPage = test::ScriptedWindow;

TEST_F(StartPage, LeadsToTheWalletOnlyOnceItIsOpenAndBackedUp) {
  // With the standing answer gone, the test itself answers each call that next_call returns.
  answers.erase("app_state");
  const auto start = [&] {
    browser.go("index.html");
    return next_call("app_state");
  };
  const auto state = [](bool unlocked, bool needs_backup) {
    return json{{"hasWallet", true}, {"unlocked", unlocked}, {"needsBackup", needs_backup}};
  };

  // The first two answers differ only in needsBackup, so that alone decides between the wallet and
  // the seed page. The rejection after them leads to a message instead.
  start().resolve(state(true, false));
  browser.wait_for_page("wallet.html");
  start().resolve(state(true, true));
  browser.wait_for_page("seed.html");
  start().reject("Internal error.");
  browser.wait_for_text("Internal error.", "#msg");
}

TEST_F(StartPage, AnUncheckedWalletWhosePhraseIsGoneCanOnlyStartOver) {
  answers["app_state"] = {{"hasWallet", true}, {"unlocked", false}, {"needsBackup", true}};
  answers["unlock"] = true;
  // Leaves out the wait for index.html that Browser::go adds; the click that follows does its own
  // waiting.
  browser.eval("go('index.html')");
  browser.click("UNLOCK");
  next_call("onboard_reveal").reject("No phrase to show.");
  browser.wait_for_text("No phrase to show.", ".error");
  // Evaluated directly because click would keep trying until its time ran out, and here the
  // refusal is the expected result.
  EXPECT_EQ(browser.eval("clickOn('I WROTE THEM DOWN')"), "false");

  // Changed before the discard is answered, so that a page asking afterwards already hears that
  // there is no wallet.
  answers["app_state"] = {{"hasWallet", false}};
  browser.click("Start over");
  next_call("onboard_discard").resolve(nullptr);
  browser.wait_for_page("welcome.html");
}

class SettingsPage : public test::ScriptedWindow {
 protected:
  static json view_of(const char* network, int port) {
    json view = json::parse(R"({"nodeMode": "Public", "cookiePath": "/c", "allowUnshieldedCoinbase": true,
        "networks": [["Mainnet", "https://main"], ["Testnet", "http://test"], ["Regtest", ""]]})");
    // Callers give each answer its own port, which then tells whose answer the page is showing.
    view.update({{"network", network}, {"rpcPort", port}});
    return view;
  }

  void SetUp() override {
    ScriptedWindow::SetUp();
    // Every plain JavaScript object inherits a property named "constructor", so a bare lookup of
    // the opener in an object would take this one for known.
    browser.go("settings.html?from=constructor");
    next_call("settings_get").resolve(view_of("Mainnet", 1));
    // The sentence names the host from the Mainnet entry, so once it shows, the answer has been
    // applied and the tests can begin clicking.
    browser.wait_for_text("The wallet talks to main over an encrypted connection.");
  }
};

TEST_F(SettingsPage, ShowsTheNetworkPickedLastWhateverAnswersLast) {
  browser.click("#mode-ownnode");
  browser.type("port", "4444");
  browser.click("Testnet");
  // Held back while Regtest is picked. Port 3 then arrives before port 2, and the page must keep
  // 3, although 2 comes last and 4444 was typed earlier.
  const Call overtaken = next_call("settings_get");
  browser.click("Regtest");
  next_call("settings_get").resolve(view_of("Regtest", 3));
  overtaken.resolve(view_of("Testnet", 2));
  browser.wait_until("$('#port').value === '3'");
  EXPECT_THAT(browser.text("#mode-public"), HasSubstr("There is no public node for Regtest."));

  browser.click("Save and test");
  EXPECT_EQ(next_call("settings_set").arguments, json::parse(R"({"settings": {"network": "Regtest",
      "nodeMode": "OwnNode", "rpcPort": 3, "cookiePath": "/c", "customUrl": "",
      "allowUnshieldedCoinbase": true, "publicUrl": ""}})"));
}

TEST_F(SettingsPage, RefusesABadPortOrNoAddressAndKeepsWhatWasTyped) {
  browser.click("#mode-ownnode");
  // Plain conversions would let some of these through: Number reads 1e3 as 1000, and parseInt
  // reads 8a as 8. 65536 is one past the range, and 000001 is refused although its value is 1.
  for (const char* port : {"0", "65536", "000001", "8a", "1e3", ""}) {
    browser.click("#mode-ownnode");  // Clears the message.
    browser.type("port", port);
    browser.click("Save and test");
    EXPECT_EQ(browser.text(".message"), "Port must be a number from 1 to 65535.") << port;
  }
  // The spaces are dropped on saving, and the port must outlive the change to the custom mode and
  // its refusal: 8732 is expected below.
  browser.type("port", " 8732 ");
  browser.click("#mode-custom");
  browser.type("nodeurl", "  ");
  browser.click("Save and test");
  EXPECT_EQ(browser.text(".message"), "Enter the node’s address, starting with https://.");

  browser.click("#mode-ownnode");
  browser.click("Save and test");
  const json saved = next_call("settings_set").arguments["settings"];
  EXPECT_EQ(saved["rpcPort"], 8732);
  // The answer for Mainnet said true, yet false is saved; the test above expects true to be kept
  // for Regtest.
  EXPECT_EQ(saved["allowUnshieldedCoinbase"], false);

  browser.click("Back");  // To the start page, for want of a known opener.
  browser.wait_for_page("welcome.html");
}

class WalletPage : public test::ScriptedWindow {
 protected:
  void SetUp() override {
    ScriptedWindow::SetUp();
    // Has to be in place before the page loads, as the wait below depends on this total.
    answers["wallet_overview"] = json::parse(R"({"total": "3 BLT", "network": "Testnet", "activity": [],
        "shieldable": true, "moveSapling": true, "shieldedOnly": true, "saplingAllowed": true})");
    browser.go("wallet.html");
    browser.wait_for_text("3 BLT", "#total");
  }

  // The text "0" is truthy in JavaScript, so a bare truth test on notes would show the line that
  // the send test expects to be absent.
  const json preview = {{"id", "p1"}, {"to", "nu1payee"}, {"notes", "0"}, {"own_pool", "sapling"}};
};

TEST_F(WalletPage, TheSendFormAsksOnlyForWhatCouldBeAPayment) {
  browser.click("Send");
  // Each row gets past the check that stopped the one before: blanks count as no address, the
  // second is an address of a refused kind, and the third passes once trimmed, so the missing
  // amount is reported.
  const std::pair<std::string, const char*> refusals[] = {
      {"  ", "Enter an address to send to."},
      {"nm" + std::string(33, 'A'), "Payments are shielded: pay a unified (nu…) or Sapling address."},
      {" nu1payee ", "Enter an amount."},
  };
  for (const auto& [to, sentence] : refusals) {
    browser.type("to", to);
    browser.click("Review send");
    EXPECT_THAT(browser.text(".message"), HasSubstr(sentence));
  }

  browser.type("amt", "5");
  browser.type("memo", " ");
  browser.click("#src-shielded");
  browser.click("MAX");
  // MAX overrides the 5 typed before it, so the amount is null. The address is sent trimmed, but
  // the memo keeps its single space.
  const Call call = next_call("send_preview");
  EXPECT_EQ(
      call.arguments["req"],
      json::parse(R"({"to": "nu1payee", "amount": null, "max": true, "memo": " ", "fromShielded": true})"));
  call.resolve(preview);
  browser.wait_for_text("Confirm send");
  EXPECT_THAT(browser.text(), Not(HasSubstr("Shielded notes spent")));

  browser.click("Cancel");
  EXPECT_EQ(next_call("send_cancel").arguments["id"], "p1");
  // The array becomes text joined by commas: the recipient is still there, while the two fields
  // after it are empty.
  EXPECT_EQ(browser.eval("$$('.pane [id].field').map((field) => field.value)"), "nu1payee,,");
}

TEST_F(WalletPage, AConfirmationIsSentOnceAndItsFailureGoesToItsOwnScreen) {
  browser.click("Move Sapling to Orchard");
  next_call("move_to_orchard_preview").resolve(preview);
  browser.click("Confirm and move");
  const Call confirmation = next_call("send_confirm");
  // The confirmation is still unanswered, so both buttons must refuse a click; a second one could
  // otherwise send again or cancel what is under way.
  EXPECT_EQ(browser.eval("[textOf($('h1')), clickOn('Confirm and move'), clickOn('Cancel')]"),
            "Move to Orchard,false,false");

  // Moves to another screen before the failure arrives, which must then show as a banner under the
  // Overview heading.
  browser.click("Import key");
  confirmation.reject("The node refused it.");
  browser.wait_for_text("The node refused it.", ".banner");
  EXPECT_EQ(browser.text("h1"), "Overview");
}

TEST_F(WalletPage, AFailedPollKeepsTheBalancesAndALockedWalletEndsThePage) {
  // Takes the standing answer away but keeps its value, so that the test can fail one poll and
  // answer later ones with the same balances.
  const json overview = answers.extract("wallet_overview").mapped();
  next_call("wallet_overview").reject("Internal error.");
  browser.wait_for_text("Internal error.", ".banner");
  EXPECT_EQ(browser.text("#total"), "3 BLT");
  next_call("wallet_overview").resolve(overview);
  browser.wait_until("!$('.banner')");

  // A poll without news leaves the elements alone, and with them a selection or a half-made click.
  browser.eval("window.shown = $('#total')");
  next_call("wallet_overview").resolve(overview);
  // Waiting for the following poll lets the page deal with the unchanged answer before the element
  // is checked. A redraw would have replaced the element and left the remembered one disconnected.
  const Call last = next_call("wallet_overview");
  EXPECT_EQ(browser.eval("shown.isConnected"), "true");

  // Unlike the internal error above, which left the page standing, this message sends it to the
  // welcome page.
  last.reject("The wallet is locked.");
  browser.wait_for_page("welcome.html");
}

}  // namespace
