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
)js";

std::string measured(std::string_view check) {
  return fmt::format("(async () => {{ await document.fonts.ready; {} {} }})()", MEASURES, check);
}

TEST_F(WindowSizes, ThePhrasePageShowsTheWordsTheWarningAndTheButtonWithoutScrolling) {
  browser.resize(1280, 800);
  browser.go("seed.html");
  json words;
  for (const char* word : {"abstract", "electric", "universe", "mushroom", "champion", "dinosaur"})
    for (int copy = 0; copy < 4; ++copy) words.push_back(word);
  next_call("onboard_reveal").resolve(words);
  browser.wait_until("$$('.words .panel').length === 24");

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

}  // namespace
