/*
 * Holds the UTF-8 helpers to literal expectations at points where working byte by byte, or by
 * ASCII rules alone, would give another result. It goes from broken input and the set of white
 * space to trimming, splitting, cutting by character and mapping. The tests share no state, so
 * they can run in any order.
 */
#include "platform/text.h"

#include <gmock/gmock.h>

namespace platform {
namespace {

TEST(Text, ReplacesEachMaximalInvalidSequenceOnce) {
  const struct {
    std::string_view text;
    // Counts bytes, not characters: the four characters of the first row take 1, 2, 3 and 4 bytes,
    // which makes 10.
    std::size_t valid;
    std::string_view lossy;
  } cases[] = {
      {"aé€\U0010FFFF", 10, "aé€\U0010FFFF"},
      {"a\xC3(", 1, "a\uFFFD("},
      {"é\xF0\x9F\x92", 2, "é\uFFFD"},                      // Cut short.
      {"\xC0\xAF", 0, "\uFFFD\uFFFD"},                      // Overlong in two bytes,
      {"\xE0\x9F\xBF", 0, "\uFFFD\uFFFD\uFFFD"},            // in three,
      {"\xF0\x8F\xBF\xBF", 0, "\uFFFD\uFFFD\uFFFD\uFFFD"},  // and in four.
      {"\xED\xA0\x80", 0, "\uFFFD\uFFFD\uFFFD"},            // A surrogate.
      {"\xF4\x90\x80\x80", 0, "\uFFFD\uFFFD\uFFFD\uFFFD"},  // Beyond Unicode.
  };
  for (const auto& [text, valid, lossy] : cases) {
    EXPECT_EQ(valid_utf8_length(text), valid) << lossy;
    EXPECT_EQ(utf8_lossy(text), lossy);
  }
}

TEST(Text, WhiteSpaceIsExactlyTheUnicodeProperty) {
  std::u32string found;
  // Going through every code point catches a character too many as well as one that is missing.
  for (char32_t character = 0; character <= 0x10FFFF; ++character)
    if (is_white_space(character)) found += character;
  EXPECT_EQ(found,
            U"\t\n\v\f\r \x85\u00A0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200A"
            U"\u2028\u2029\u202F\u205F\u3000");
}

TEST(Text, TrimsAndSplitsAtWhiteSpace) {
  EXPECT_EQ(trim("\u3000\t a à\u00A0\n"), "a à");  // The last byte of "à" is that of U+00A0.
  EXPECT_EQ(trim(" \u2003 "), "");
  // U+200B, the zero width space, lacks the White_Space property and so stays inside its word.
  EXPECT_THAT(split_white_space(" one\u2003\ttwo\u200Bx à"), testing::ElementsAre("one", "two\u200Bx", "à"));
  EXPECT_THAT(split_white_space(" \n"), testing::IsEmpty());
}

TEST(Text, CountsAndCutsByCharacter) {
  EXPECT_EQ(count_characters("aé€😀"), 4);
  EXPECT_EQ(first_characters("aé€😀", 2), "aé");
  EXPECT_EQ(last_characters("aé€😀", 2), "€😀");
  EXPECT_EQ(first_characters("é", 9), "é");
  EXPECT_EQ(last_characters("é", 9), "é");
}

TEST(Text, MappingsMayChangeTheLength) {
  EXPECT_EQ(upper_case_first("ßeta ß"), "SSeta ß");
  EXPECT_EQ(upper_case_first(""), "");
  // A capital sigma that ends a word becomes ς instead of σ, so the mapping has to look at the
  // neighbours.
  EXPECT_EQ(lower_case("İ ΟΣ").view(), "i\u0307 ος");
  EXPECT_EQ(ascii_lower_case("@AZ[É"), "@az[É");
  EXPECT_EQ(nfkd("ﬁé").view(), "fie\u0301");
  EXPECT_EQ(nfkd("\uFDFA").size(), 33);  // The longest expansion there is.
}

}  // namespace
}  // namespace platform
