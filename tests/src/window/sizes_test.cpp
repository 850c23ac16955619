// The pages at the size the window opens with and at the smallest it can be made.
#include <fmt/core.h>

#include "tests/src/window/scripted_window.h"

namespace {

using WindowSizes = test::ScriptedWindow;

/// For the checks below, each of which answers what is out of place, so that a failure names it.
constexpr const char* MEASURES = R"js(
  const box = (element) => element.getBoundingClientRect();
  const within = (inner, outer) =>
    inner.top >= outer.top && inner.bottom <= outer.bottom &&
    inner.left >= outer.left && inner.right <= outer.right;
  const textIn = (element) => {
    const range = document.createRange();
    range.selectNodeContents(element);
    return range;
  };
  const lineCount = (element) =>
    new Set(Array.from(textIn(element).getClientRects(), (line) => line.top)).size;
  const contentBox = (element) => {
    const { paddingLeft, paddingRight } = getComputedStyle(element);
    const { top, bottom, left, right } = box(element);
    return { top, bottom, left: left + parseFloat(paddingLeft), right: right - parseFloat(paddingRight) };
  };
)js";

std::string measured(std::string_view check) {
  return fmt::format("(async () => {{ await document.fonts.ready; {} {} }})()", MEASURES, check);
}

TEST_F(WindowSizes, ThePhrasePageShowsTheWordsTheWarningAndTheButtonWithoutScrolling) {
  browser.resize(1280, 800);
  browser.go("seed.html");
  json words;
  // The null value becomes an array at the first push_back. Six words of eight letters, the most
  // that an English BIP 39 word has, four times each, give the 24 panels waited for below.
  for (const char* word : {"abstract", "electric", "universe", "mushroom", "champion", "dinosaur"})
    for (int copy = 0; copy < 4; ++copy) words.push_back(word);
  // With no entry in `answers`, the page's call is held until it is resolved here.
  next_call("onboard_reveal").resolve(words);
  browser.wait_until("$$('.words .panel').length === 24");

  // Checks that pass leave false in the list, which filter(Boolean) drops, so an empty string
  // means that everything fits. The parts are held against the card and the card against the
  // window. The scroll height is compared as well, because a card can fit in the window while its
  // content is longer than what it shows.
  EXPECT_EQ(browser.eval(measured(R"js(
    const card = $(".card");
    const warning = $$(".card p").find((p) => textOf(p).startsWith("No screenshots.")).parentElement;
    const shown = [...$$(".words .panel"), warning, findButton("I WROTE THEM DOWN")];
    const viewport = { top: 0, left: 0, bottom: innerHeight, right: innerWidth };
    return [
      card.scrollHeight > card.clientHeight && "the card scrolls",
      !within(box(card), viewport) && "the card is not all in the window",
      ...shown.filter((element) => !within(box(element), box(card))).map(textOf),
    ].filter(Boolean).join(" / ");
  )js")),
            "");
}

TEST_F(WindowSizes, TheOverviewKeepsEachAmountOnOneLineAndBesideItsLabel) {
  // Set before the page loads, since a call without an entry here would stay unanswered. The raw
  // string needs its delimiter j: the label ending in "blocks)" has a parenthesis followed by a
  // quote, which would end a plain one.
  answers["wallet_overview"] = json::parse(R"j({"network": "Testnet", "saplingAllowed": true,
      "total": "21,000,000.00000000 BLT", "spendable": "20,999,999.99990000 BLT",
      "shieldedTotal": "20,999,999.99990000 BLT", "shielded": "10,999,999.99990000 BLT",
      "orchard": "10,000,000.00000000 BLT", "transparent": "21,000,000.00000000 BLT",
      "sub": [{"label": "Spendable", "value": "20,000,000.00000000 BLT"},
              {"label": "Coinbase, immature (under 100 blocks)", "value": "999,999.99990000 BLT"},
              {"label": "Coinbase, mature (shield before spending)", "value": "21,000,000.00000000 BLT"},
              {"label": "Pending", "value": "0.00000000 BLT"}],
      "activity": [
        {"dir": "in", "label": "Received", "tag": "Orchard", "amt": "+21,000,000.00000000", "height": 9,
         "time": 1700000000, "confirmations": 3},
        {"dir": "out", "label": "Sent", "tag": "Transparent", "amt": "−20,999,999.99990000",
         "height": null},
        {"dir": "self", "label": "Moved", "tag": "Sapling", "amt": "0.00010000", "height": null}]})j");
  for (const auto& [width, height] : {std::pair(1280, 800), std::pair(960, 640)}) {
    browser.resize(width, height);
    browser.go("wallet.html");
    browser.wait_until("$$('.amt').length === 3");
    // An amount is measured by the range of its text, not by its element's box, so text that
    // spills out of a box is noticed. Its lines are the distinct tops of the text's rectangles:
    // tops of 40 and 58 make two lines, and the amount is reported as wrapping. The holder's side
    // padding counts as out of bounds.
    EXPECT_EQ(browser.eval(measured(R"js(
      const amounts = $$(".figure, .line > :last-child, .amt");
      const holder = (amount) => amount.closest(".cards-main, .tile, .entry");
      return [
        ...amounts.filter((amount) => lineCount(amount) !== 1).map((amount) => `${textOf(amount)} wraps`),
        ...amounts
          .filter((amount) => !within(textIn(amount).getBoundingClientRect(), contentBox(holder(amount))))
          .map((amount) => `${textOf(amount)} overflows`),
        ...$$(".line").filter(({ firstElementChild: label, lastElementChild: value }) =>
          box(label).top !== box(value).top).map((line) => `${textOf(line)} is under its label`),
      ].join(" / ");
    )js")),
              "")
        << width << "×" << height;
  }
}

TEST_F(WindowSizes, TheSideBarHoldsTheWholeSyncStatusWithoutScrolling) {
  // The longest details the status is given: a node's 413 quotes 200 characters of its page, and the node's
  // address is the user's to choose. The longest label, a scan's with two heights, takes three lines.
  const std::string too_large =
      "transaction too large for this node: node at https://brimlet-node.example.org:8232/rpc: HTTP 413: "
      "<html> <head><title>413 Request Entity Too Large</title></head> <body> <center><h1>413 Request Entity "
      "Too Large</h1></center> <hr><center>nginx/1.22.1</center> </body> </html> <!-- a padding to disabl…";
  const std::string unchained =
      "Block 3,456,789 from the node does not continue the chain that the wallet has scanned. The node "
      "may be faulty or still switching chains; the wallet tries again by itself.";
  // Where the flag is false, the detail may be cut short on the page, but its title must still
  // carry all of it.
  const struct {
    std::string label, detail;
    bool whole_when_opened;  // and so needs no hovering at the size the window opens with
  } lines[] = {
      {"Sync problem", too_large, false},
      {"Sync problem", unchained, true},
      {"Scanning your wallet · block 3,456,789 of 3,456,999", too_large, false},
  };
  // An explicit json::array() makes the activity an empty list; empty braces would make it null.
  answers["wallet_overview"] = {
      {"network", "Testnet"}, {"saplingAllowed", true}, {"activity", json::array()}};
  browser.go("wallet.html");
  for (const auto& [label, detail, whole_when_opened] : lines) {
    // The page stays loaded throughout: each command is answered from the map as it stands at that
    // moment, so the next poll brings the new status.
    answers["wallet_overview"]["sync"] = {{"ok", false}, {"label", label}, {"detail", detail}};
    // The label alone would not do, as the first two cases share it and the wait could end on the
    // old status. The detail differs from one case to the next.
    browser.wait_for_text(detail, "#sync-detail");  // at the next poll
    browser.wait_for_text(label, "#sync-label");
    for (const auto& [width, height] : {std::pair(960, 640), std::pair(960, 720), std::pair(1280, 800)}) {
      browser.resize(width, height);
      EXPECT_EQ(browser.eval(measured(R"js(
        const side = $(".side");
        const viewport = { top: 0, left: 0, bottom: innerHeight, right: innerWidth };
        return [
          side.scrollHeight > side.clientHeight && "the side bar scrolls",
          !within(box($("#sync-status")), viewport) && "the status is not all in the window",
        ].filter(Boolean).join(" / ");
      )js")),
                "")
          << width << "×" << height << ", " << detail;
    }
    EXPECT_EQ(browser.eval("$('#sync-detail').title"), detail) << "the whole detail is not at hand";
    if (whole_when_opened) {
      browser.resize(1280, 800);
      // A detail that is cut short has more content than its box shows, so the difference is above
      // zero: 90 of content in a box of 60 would give "30".
      EXPECT_EQ(browser.eval("$('#sync-detail').scrollHeight - $('#sync-detail').clientHeight"), "0")
          << "cut short in the window as it opens: " << detail;
    }
  }
}

}  // namespace
