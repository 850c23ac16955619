// The words are shown once; then the user proves the copy by picking three of them out.
#pragma once

#include "src/app/pending_setup.h"
#include "src/app/sentences.h"
#include "wallet/storage/json_names.h"

namespace brimlet::onboarding {

struct ChallengeItem {
  std::size_t n = 0;               ///< The position asked for, counted from 1.
  std::vector<SecretString> opts;  ///< The word there and two others of the phrase, in random order.
};

struct Answer {
  std::size_t n = 0;
  SecretString w;
};

constexpr auto json_table(json::For<ChallengeItem> /*tag*/) {
  return json::record("ChallengeItem", json::member("n", &ChallengeItem::n),
                      json::member("opts", &ChallengeItem::opts));
}

constexpr auto json_table(json::For<Answer> /*tag*/) {
  return json::record("Answer", json::member("n", &Answer::n), json::member("w", &Answer::w));
}

Outcome<std::vector<SecretString>> reveal_words(app::PendingSetup& setup);
/// Replaces the earlier challenge.
Outcome<std::vector<ChallengeItem>> draw_challenge(app::PendingSetup& setup);
/// Uses the challenge up, so that its few options cannot be tried one after another.
bool answer_challenge(app::PendingSetup& setup, const std::vector<Answer>& answers);

}  // namespace brimlet::onboarding
