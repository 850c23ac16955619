/*
 * Checks the patterns built from a passphrase and a phrase, byte for byte, and then the search for
 * patterns in whole and in divided memory. The Scanner and Stream tests share one table of
 * haystacks with the copies expected in them, and vary only how the haystack is shifted or cut.
 * The expected result must stay the same each time, which exercises the sampling of positions and
 * the seams between pieces.
 */
#include "tests/memory_search/patterns.h"

#include <gmock/gmock.h>

#include <map>

namespace {

using test::memory::Pattern;
using test::memory::Scanner;
using test::memory::Stream;
using testing::ElementsAre;

// Joins the three fields into one string, so that a failed expectation shows the whole pattern.
// The strings carry their length, so the zero bytes of UTF-16LE are compared too.
std::vector<std::string> described(const std::vector<Pattern>& patterns) {
  std::vector<std::string> texts;
  texts.reserve(patterns.size());
  for (const Pattern& pattern : patterns)
    texts.push_back(pattern.name + " " + pattern.encoding + " " + pattern.bytes);
  return texts;
}

TEST(Patterns, AreThePassphraseAndEachRunOfThreeWordsInEachEncoding) {
  using namespace std::string_literals;
  // The untidy spacing of the phrase must not reach the patterns. The literals with zero bytes
  // need the s suffix, since a plain literal would end at the first of them.
  EXPECT_THAT(described(test::memory::patterns_of("Pass", "  red\tgreen  blue\n")),
              ElementsAre("passphrase UTF-8 Pass", "passphrase UTF-16LE P\0a\0s\0s\0"s,
                          "words 1-3 UTF-8 red green blue",
                          "words 1-3 UTF-16LE r\0e\0d\0 \0g\0r\0e\0e\0n\0 \0b\0l\0u\0e\0"s,
                          "words 1-3 as JSON UTF-8 \"red\",\"green\",\"blue\"",
                          "words 1-3 as JSON UTF-16LE "
                          "\"\0r\0e\0d\0\"\0,\0\"\0g\0r\0e\0e\0n\0\"\0,\0\"\0b\0l\0u\0e\0\"\0"s,
                          "words 1-3 with commas UTF-8 red,green,blue",
                          "words 1-3 with commas UTF-16LE r\0e\0d\0,\0g\0r\0e\0e\0n\0,\0b\0l\0u\0e\0"s,
                          "words 1-3 one a line UTF-8 red\ngreen\nblue",
                          "words 1-3 one a line UTF-16LE r\0e\0d\0\n\0g\0r\0e\0e\0n\0\n\0b\0l\0u\0e\0"s,
                          "word 1 as an answer UTF-8 \"w\":\"red\"",
                          "word 1 as an answer UTF-16LE \"\0w\0\"\0:\0\"\0r\0e\0d\0\"\0"s,
                          "word 2 as an answer UTF-8 \"w\":\"green\"",
                          "word 2 as an answer UTF-16LE \"\0w\0\"\0:\0\"\0g\0r\0e\0e\0n\0\"\0"s,
                          "word 3 as an answer UTF-8 \"w\":\"blue\"",
                          "word 3 as an answer UTF-16LE \"\0w\0\"\0:\0\"\0b\0l\0u\0e\0\"\0"s));
  // Every run of the phrase, each in every form and encoding, and every word.
  const std::vector<Pattern> runs = test::memory::patterns_of("", "red green blue\nbrown");
  // Four words make two runs, and being ASCII they add no Latin-1 patterns, so the count is 16 for
  // the runs and 8 for the answers, 24 in all.
  EXPECT_EQ(runs.size(), 2 * 4 * 2 + 4 * 2);
  EXPECT_THAT(described(runs), testing::Contains("words 2-4 one a line UTF-8 green\nblue\nbrown"));
  EXPECT_THAT(described(runs), testing::Contains("word 4 as an answer UTF-8 \"w\":\"brown\""));
  // Latin-1 only where it differs from UTF-8 and holds every character; beyond 16 bits, a surrogate pair.
  EXPECT_THAT(described(test::memory::patterns_of("Çaé", "")),
              ElementsAre("passphrase UTF-8 Çaé", "passphrase UTF-16LE \xC7\0a\0\xE9\0"s,
                          "passphrase Latin-1 \xC7"
                          "a\xE9"));
  // The euro sign is U+20AC, above 0xFF, so no Latin-1 pattern follows. The expected literal is
  // split before the "a" because that letter is a hex digit and would be taken into the \x escape.
  EXPECT_THAT(described(test::memory::patterns_of("€a\U0001F511", "")),
              ElementsAre("passphrase UTF-8 €a\U0001F511",
                          "passphrase UTF-16LE \xAC\x20"
                          "a\0\x3D\xD8\x11\xDD"s));
}

// The last two passphrases have four bytes and so pass the check of length, but fail in decoding:
// C0 AF is an overlong form of 0x2F, and ED A0 80 decodes to the surrogate 0xD800.
TEST(Patterns, RefuseWhatCannotBeLookedForSafely) {
  for (const auto& [passphrase, phrase] :
       std::vector<std::pair<std::string, std::string>>{{"abc", ""},
                                                        {"", "two words"},
                                                        {"", ""},
                                                        {"ab\xC3", ""},
                                                        {"\xC0\xAF\xC0\xAF", ""},
                                                        {"\xED\xA0\x80x", ""}})
    EXPECT_THROW(test::memory::patterns_of(passphrase, phrase), std::invalid_argument)
        << passphrase << phrase;
}

/// Where each pattern is found, by the offset that it begins at.
using Found = std::multimap<std::uint64_t, std::size_t>;

// A haystack and the copies that a scan of it must find, as pairs of start and index of the
// pattern. Starts may repeat: "seam" and "seamless" both begin at 0 in the first case.
struct Case {
  Scanner scanner;
  std::string haystack;
  Found copies;
};

// Copies that overlap, that begin at the first byte or end at the last, and one that is another's beginning;
// first with a pattern of four bytes, so that every position is looked at, then with none shorter than eight,
// so that one in five is.
const std::vector<Case> CASES = {
    {Scanner(
         {{"a", "", "seam"}, {"b", "", "seamless"}, {"c", "", std::string("sss\0", 4)}, {"d", "", "lessle"}}),
     std::string("seamlesslessleXsss\0sss\0\0seaseam", 31),
     {{0, 0}, {0, 1}, {4, 3}, {8, 3}, {15, 2}, {19, 2}, {27, 0}}},
    {Scanner({{"a", "", "aaaaaaaa"}, {"b", "", "abcdefghij"}, {"c", "", "ghijklmnopq"}}),
     "aaaaaaaaaaaaxabcdefghijklmnopq",
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {13, 1}, {19, 2}}},
};

// The dots in front move each copy against the positions that are looked at. Eight shifts cover
// every alignment, since the steps of the two scanners are 1 and 5.
TEST(Scanner, FindsEveryCopyOfEveryPatternWhereverItBegins) {
  for (const auto& [scanner, haystack, copies] : CASES) {
    for (std::size_t shift = 0; shift < 8; ++shift) {
      Found found;
      for (const Scanner::Match& match : scanner.scan(std::string(shift, '.') + haystack))
        found.emplace(match.offset - shift, match.pattern);
      EXPECT_EQ(found, copies) << haystack << " after " << shift;
    }
    // Three bytes are fewer than the four that a look needs, so the scan ends before its first
    // read.
    EXPECT_THAT(scanner.scan(haystack.substr(0, 3)), ElementsAre());
  }
}

// Pieces run from a single byte to the whole haystack. With single bytes a copy is put together
// from what many calls kept, and "seam" is reported when its fourth byte arrives, then not again
// while it stays in the kept bytes.
TEST(Stream, FindsEachCopyOnceHoweverMemoryIsCutIntoPieces) {
  constexpr std::uint64_t AT = 0x7000;
  for (const auto& [scanner, haystack, copies] : CASES) {
    for (std::size_t piece = 1; piece <= haystack.size(); ++piece) {
      Stream stream(scanner, piece);
      Found found;
      for (std::size_t offset = 0; offset < haystack.size(); offset += piece) {
        // The last piece may be shorter than the others, and searched must be told its real size,
        // or it would scan leftover bytes of the buffer.
        const std::size_t size = std::min(piece, haystack.size() - offset);
        std::ranges::copy(haystack.substr(offset, size), stream.room(AT + offset).begin());
        for (const Stream::Hit& hit : stream.searched(size)) found.emplace(hit.address - AT, hit.pattern);
      }
      EXPECT_EQ(found, copies) << haystack << " in pieces of " << piece;
    }
  }
}

// Splits "seam" into "sea" at the end of one piece and "m" at the start of the next.
TEST(Stream, JoinsOnlyPiecesThatAdjoin) {
  const auto found_after_gap = [](std::uint64_t gap) {
    Stream stream(CASES[0].scanner, 8);
    std::ranges::copy(std::string_view("xxxxxsea"), stream.room(0x1000).begin());
    std::vector<Stream::Hit> hits = stream.searched(8);
    std::ranges::copy(std::string_view("mxxxxxxx"), stream.room(0x1008 + gap).begin());
    std::ranges::move(stream.searched(8), std::back_inserter(hits));
    return hits.size();
  };
  // Without a gap the second piece begins at 0x1008, just where the first ended, and the copy at
  // 0x1005 is found. One byte further on, room drops the kept "sea", and the "m" alone matches
  // nothing.
  EXPECT_EQ(found_after_gap(0), 1);
  EXPECT_EQ(found_after_gap(1), 0);
}

}  // namespace
