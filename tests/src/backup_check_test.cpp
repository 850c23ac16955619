/*
 * Tests the quiz on a recovery phrase: drawing three places with three options each, refusing
 * phrases that cannot fill such a quiz, and judging the answers. A setup made by revealed()
 * carries the words and the open challenge between calls. The challenge counts places from 0,
 * while items and answers count them from 1.
 */
#include "src/onboarding/backup_check.h"

#include <set>

#include "platform/text.h"
#include "tests/support/results.h"

namespace brimlet::onboarding {
namespace {

app::PendingSetup revealed(std::string_view phrase) {
  app::PendingSetup setup{.revealed = true};
  for (const std::string_view word : platform::split_white_space(phrase)) setup.words.emplace_back(word);
  return setup;
}

TEST(BackupCheck, AsksThreePlacesWithThreeDistinctOptionsInAnyOrder) {
  // The repeated words would give equal options if the draw compared places instead of words.
  app::PendingSetup setup = revealed("a a a b b c d d");
  std::set<std::size_t> asked;
  std::set<std::ptrdiff_t> right_options;
  // If the draw is even, a given place is left out of a round with a chance of 5/8, so missing it
  // in all 100 is practically impossible.
  for (int round = 0; round < 100; ++round) {
    const auto items = must(draw_challenge(setup));
    ASSERT_EQ(items.size(), 3U);
    EXPECT_TRUE(items[0].n < items[1].n && items[1].n < items[2].n);
    for (const auto& [n, opts] : items) {
      ASSERT_EQ(opts.size(), 3U);
      EXPECT_EQ(std::set({opts[0].view(), opts[1].view(), opts[2].view()}).size(), 3U);
      asked.insert(n);
      // Were the right word not among the options, this would insert 3 and fail the check below.
      right_options.insert(std::ranges::find(opts, setup.words.at(n - 1)) - opts.begin());
    }
  }
  EXPECT_EQ(asked.size(), setup.words.size());
  EXPECT_THAT(right_options, testing::ElementsAre(0, 1, 2));
}

TEST(BackupCheck, RefusesPhrasesThatCannotBeChecked) {
  app::PendingSetup setup = revealed("a b c d e");
  EXPECT_THAT(draw_challenge(setup), FailsWith("Recovery phrase is too short to check."));
  // Six words are enough in number, but two distinct ones cannot fill three options.
  setup = revealed("a a a a a b");
  EXPECT_THAT(draw_challenge(setup), FailsWith("Recovery phrase has too few distinct words to check."));
}

TEST(BackupCheck, PassesOnlyTheExactWordsAndOnlyAtTheFirstTry) {
  const auto answer = [](std::size_t n, const char* word) { return Answer{n, SecretString(word)}; };
  const std::vector right{answer(6, "f"), answer(1, "a"), answer(3, "c")};
  // Wrong for one reason each: no answers, a capital, a place answered twice, a place that was not
  // asked, and one answer too many.
  for (const auto& wrong : std::vector<std::vector<Answer>>{
           {},
           {answer(1, "a"), answer(3, "c"), answer(6, "F")},
           {answer(1, "a"), answer(3, "c"), answer(3, "c")},
           {answer(1, "a"), answer(2, "b"), answer(3, "c")},
           {answer(1, "a"), answer(3, "c"), answer(6, "f"), answer(2, "b")},
       }) {
    app::PendingSetup setup = revealed("a b c d e f");
    setup.challenge = {0, 2, 5};
    EXPECT_FALSE(answer_challenge(setup, wrong));
    // The failed try has used up the challenge, so even the right answers are refused until a new
    // one is set.
    EXPECT_FALSE(answer_challenge(setup, right));
    setup.challenge = {0, 2, 5};
    EXPECT_TRUE(answer_challenge(setup, right));
  }
}

}  // namespace
}  // namespace brimlet::onboarding
