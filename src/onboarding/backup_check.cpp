/*
 * Shows a new recovery phrase once and then quizzes the user on it. Revealing, drawing and
 * answering must happen in that order, and the pending setup carries the progress between them:
 * whether the words were shown, and which positions are being asked. Positions count from 0 inside
 * and from 1 towards the user.
 */
#include "src/onboarding/backup_check.h"

#include <algorithm>
#include <numeric>

#include "platform/crypto/random.h"

namespace brimlet::onboarding {
namespace {

constexpr std::size_t ASKED_WORDS = 3;
constexpr std::size_t DECOYS = 2;
// Must not fall below ASKED_WORDS, or cutting the drawn positions to size would instead pad them
// with zeros.
constexpr std::size_t SHORTEST_PHRASE = 6;

template <class T>
void shuffle(std::vector<T>& items) {
  // Swaps the last open place with a random one up to and including itself, then closes it. Lists
  // of none or one are left alone.
  for (auto count = static_cast<std::uint32_t>(items.size()); count > 1; --count)
    std::swap(items[count - 1], items[platform::random_below(count)]);
}

std::vector<std::size_t> draw_positions(std::size_t word_count) {
  std::vector<std::size_t> positions(word_count);
  std::iota(positions.begin(), positions.end(), 0);
  shuffle(positions);
  positions.resize(ASKED_WORDS);
  // Chance picks the positions, but the questions follow the order of the phrase.
  std::ranges::sort(positions);
  return positions;
}

Outcome<std::vector<SecretString>> draw_options(const std::vector<SecretString>& words,
                                                std::size_t position) {
  std::vector<SecretString> options;
  // A phrase can repeat a word. Skipping copies of the right one and of earlier decoys leaves
  // exactly one correct option.
  for (const SecretString& word : words)
    if (word != words[position] && std::ranges::count(options, word) == 0) options.push_back(word);
  if (options.size() < DECOYS) return refuse("Recovery phrase has too few distinct words to check.");
  shuffle(options);
  options.resize(DECOYS);
  options.push_back(words[position]);
  // Without this second shuffle the right word would always stand last.
  shuffle(options);
  return options;
}

}  // namespace

Outcome<std::vector<SecretString>> reveal_words(app::PendingSetup& setup) {
  if (std::exchange(setup.revealed, true))
    return refuse("This recovery phrase was already shown once. Start over to create a new wallet.");
  return setup.words;
}

Outcome<std::vector<ChallengeItem>> draw_challenge(app::PendingSetup& setup) {
  if (!setup.revealed) return refuse("The recovery phrase has not been shown yet.");
  if (setup.words.size() < SHORTEST_PHRASE) return refuse("Recovery phrase is too short to check.");

  const std::vector<std::size_t> positions = draw_positions(setup.words.size());
  std::vector<ChallengeItem> items;
  for (const std::size_t position : positions) {
    auto options = TRY(draw_options(setup.words, position));
    items.push_back({position + 1, std::move(options)});
  }
  // Stored only once every question has its options, so a refusal above leaves the earlier
  // challenge in place.
  setup.challenge = positions;
  return items;
}

bool answer_challenge(app::PendingSetup& setup, const std::vector<Answer>& answers) {
  // Cleared before anything is compared, so a wrong or incomplete answer also costs the challenge
  // and a new one must be drawn.
  const auto positions = std::exchange(setup.challenge, std::nullopt);
  if (!positions || answers.size() != positions->size()) return false;
  return std::ranges::all_of(*positions, [&](std::size_t position) {
    // Answers may come in any order: positions 1, 4 and 9 look for n of 2, 5 and 10. A repeated n
    // leaves another position unanswered and fails.
    const auto answer = std::ranges::find(answers, position + 1, &Answer::n);
    return answer != answers.end() && answer->w == setup.words[position];
  });
}

}  // namespace brimlet::onboarding
