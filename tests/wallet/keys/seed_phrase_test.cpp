/*
 * Checks seed phrases against published BIP 39 data: the word list, the accepted lengths, the
 * derived seed, and the order in which faults are found. Typed text is normalised on parsing, and
 * the tests compare both the text that is kept and the seed made from it. Generated phrases have
 * no known answer, so they are checked by reading them back.
 */
#include "wallet/keys/seed_phrase.h"

#include "platform/codec/hex.h"
#include "platform/crypto/hash.h"
#include "tests/support/results.h"
#include "wallet/keys/word_list.h"

namespace brimlet::keys {
namespace {

// Each repeated word brings its own space, so `ending` becomes the last word: 11 times with
// "about" gives a phrase of 12 words.
std::string abandon(int times, std::string_view ending) {
  std::string phrase;
  while (times-- > 0) phrase += "abandon ";
  return phrase.append(ending);
}

TEST(SeedPhrase, TheWordListIsThePublishedOne) {
  std::string file;
  // The digest covers the words in order, each followed by a newline, so a changed, missing or
  // moved word alters it.
  for (const std::string_view word : ENGLISH_WORDS) file.append(word).push_back('\n');
  EXPECT_EQ(platform::to_hex(platform::sha256(platform::bytes_of(file))),
            "2f5eed53a4727b4bf8880d8f3f199efc90e58503646d9ff8eff3a2ed3b24dbda");
}

TEST(SeedPhrase, AcceptsPublishedPhrasesOfEveryLength) {
  for (const std::string& text : {
           std::string("ozone drill grab fiber curtain grace pudding thank cruise elder eight picnic"),
           std::string("zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo wrong"),
           abandon(14, "address"),
           abandon(17, "agent"),
           abandon(20, "admit"),
           std::string(
               "void come effort suffer camp survey warrior heavy shoot primary clutch crush open amazing "
               "screen patrol group space point ten exist slush involve unfold"),
       })
    EXPECT_EQ(must(SeedPhrase::parse(text)).text().view(), text);
}

TEST(SeedPhrase, CaseSpacingAndWidthDoNotChangeTheSeed) {
  // Mixed whitespace, including the wide space U+3000, becomes single spaces, and capitals become
  // small. The full-width letter stays full-width in the kept text, yet the seed is the same as
  // for the plain letter.
  const std::pair<std::string, std::string> cases[] = {
      {abandon(11, "about"), abandon(11, "about")},
      {"\n ABANDON\t\u3000" + abandon(10, " About\r\n"), abandon(11, "about")},
      {abandon(11, "ＡBOUT"), abandon(11, "ａbout")},
  };
  for (const auto& [typed, kept] : cases) {
    const SeedPhrase phrase = must(SeedPhrase::parse(typed));
    EXPECT_EQ(phrase.text().view(), kept);
    EXPECT_EQ(platform::to_hex(phrase.to_seed()),
              "5eb00bbddcf069084889a8ab9155568165f5c453ccb85e70811aaed6f6da5fc1"
              "9a5ac40b389cd370d086206dec8aa6c43daea6690f20ad3d8d48b2d2ce9e38e4");
  }
}

TEST(SeedPhrase, TellsTheFirstFault) {
  // The word count is judged first, so 13 words with an unknown one report the count, and blank
  // text counts as one word. Next comes the first unknown word, quoted in small letters, and the
  // checksum last.
  const std::pair<std::string, std::string> cases[] = {
      {" \n", "expected 24 words (or 12/15/18/21), got 1"},
      {abandon(12, "zzz"), "expected 24 words (or 12/15/18/21), got 13"},
      {abandon(2, "Abandn ") + abandon(8, "zzz"), "mnemonic contains an unknown word: abandn"},
      {abandon(11, "zzz"), "mnemonic contains an unknown word: zzz"},
      {abandon(11, "above"), "mnemonic has an invalid checksum"},
      {abandon(23, "artefact"), "mnemonic has an invalid checksum"},
  };
  for (const auto& [text, fault] : cases)
    EXPECT_THAT(SeedPhrase::parse(text), FailsWith("invalid seed phrase: " + fault));
}

TEST(SeedPhrase, ANewPhraseHas24WordsThatReadBack) {
  const SeedPhrase phrase = SeedPhrase::generate();
  ASSERT_EQ(phrase.words().size(), 24);
  std::string typed;
  // Newlines stand between the words, so reading back also depends on whitespace being normalised.
  for (const SecretString& word : phrase.words()) typed.append(word.view()).push_back('\n');
  EXPECT_EQ(must(SeedPhrase::parse(typed)), phrase);
  // With 256 random bits behind 24 words, two equal phrases would mean broken randomness rather
  // than chance.
  EXPECT_NE(SeedPhrase::generate(), phrase);
}

}  // namespace
}  // namespace brimlet::keys
