/*
 * Writes the log lines of payments and shortens what should not be readable there.
 * `redact_log_text` first cuts a recovery phrase out of the whole text, since a phrase spans many
 * words, and then shortens identifiers word by word. `failed` redacts its sentence by itself, but
 * `info` and `error` write what they are given, so their callers redact user input first.
 */
#include "src/commands/payment_log.h"

#include <fmt/core.h>

#include <algorithm>
#include <ranges>

#include "platform/text.h"
#include "src/app/log.h"
#include "src/app/sentences.h"
#include "wallet/amount.h"
#include "wallet/keys/word_list.h"

namespace brimlet::commands {
namespace {

// Relies on the letters standing before '0' in the longer set.
constexpr std::string_view LETTERS = LETTERS_AND_DIGITS.substr(0, LETTERS_AND_DIGITS.find('0'));
constexpr std::size_t NOWHERE = std::string_view::npos;

constexpr std::size_t KEPT_OF_IDENTIFIER = 6;
/// Half of the shortest phrase, so that one with a typing error is caught too. English sentences do not get
/// there: the list lacks the small words that hold them together.
constexpr std::size_t WORDS_THAT_BETRAY_A_PHRASE = 6;

/// Cuts from the first to the last run of phrase words, whatever stands between the words.
std::string without_phrase(std::string_view text) {
  std::size_t cut_start = NOWHERE;
  std::size_t cut_end = 0;
  std::size_t run_start = 0;
  std::size_t run_length = 0;
  // Steps from one run of letters to the next, so digits, commas and line breaks between words do
  // not end a run: a numbered list of phrase words still counts.
  for (std::size_t start = 0, end = 0; (start = text.find_first_of(LETTERS, end)) != NOWHERE;) {
    end = std::min(text.find_first_not_of(LETTERS, start), text.size());
    const SecretString word = platform::lower_case(text.substr(start, end - start));
    if (run_length == 0) run_start = start;
    // The search needs a sorted word list in lower case. A word outside the list starts the count
    // again.
    run_length = std::ranges::binary_search(keys::ENGLISH_WORDS, word.view()) ? run_length + 1 : 0;
    if (run_length < WORDS_THAT_BETRAY_A_PHRASE) continue;
    // The start stays at the earliest run while the end moves on. With seven phrase words, the
    // sixth sets both and the seventh only extends the end.
    cut_start = std::min(cut_start, run_start);
    cut_end = end;
  }
  if (cut_start == NOWHERE) return std::string(text);
  return fmt::format("{}…{}", text.substr(0, cut_start), text.substr(cut_end));
}

std::string redacted_word(std::string_view word) {
  const std::size_t start = word.find_first_of(LETTERS_AND_DIGITS);
  if (start == NOWHERE) return std::string(word);
  const std::size_t end = word.find_last_of(LETTERS_AND_DIGITS) + 1;
  // Only an unbroken run of letters and digits is shortened. Punctuation around it is kept, so a
  // long one in brackets keeps its brackets.
  if (end - start < SHORTEST_IDENTIFIER || word.find_first_not_of(LETTERS_AND_DIGITS, start) < end)
    return std::string(word);
  return fmt::format("{}…{}", word.substr(0, start + KEPT_OF_IDENTIFIER), word.substr(end));
}

}  // namespace

std::string redact_log_text(std::string_view text) {
  const std::string words = without_phrase(text);
  std::string redacted;
  for (const auto word : std::views::split(words, ' '))
    redacted += redacted_word({word.begin(), word.end()}) + ' ';
  // Each word added a space, so one is left over. Double spaces survive as empty words, and an
  // empty text has nothing to remove.
  if (!redacted.empty()) redacted.pop_back();
  return redacted;
}

void PaymentLog::info(std::string_view message) const {
  app::log_line(app::Level::Info, fmt::format("{}: {}", action_, message));
}

void PaymentLog::error(std::string_view message) const {
  app::log_line(app::Level::Error, fmt::format("{}: {}", action_, message));
}

void PaymentLog::log_preview_ok(const wallet::Preview& preview) const {
  info(fmt::format("preview ok, kind {}, amount {}, fee {}, {} inputs, {} notes", name_of(preview.kind),
                   format_blt(preview.amount), format_blt(preview.fee), preview.inputs, preview.notes));
}

platform::Error PaymentLog::refused(platform::Error wallet_unavailable) const {
  const std::string& sentence = wallet_unavailable.message;
  error(fmt::format("refused, {}", sentence == WALLET_LOCKED ? "wallet locked" : sentence));
  return wallet_unavailable;
}

platform::Error PaymentLog::failed(const WalletError& failure, std::string sentence) const {
  // Logged before the sentence is moved out below. The log gets the redacted text, the user the
  // full one.
  error(fmt::format("failed, {}: {}", failure.code(), redact_log_text(sentence)));
  return {std::move(sentence)};
}

}  // namespace brimlet::commands
