/*
 * Runs fixed pairs of bytes and text through the hex, Base64, Base58Check and Bech32 codecs in
 * both directions, then feeds the readers texts they must refuse. A reader answers a bad text with
 * an empty result, so refusals are checked as false and good texts are unwrapped with value().
 * Where a codec has a variant for secrets, the variant gets the same input as the plain function
 * and must agree with it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "platform/codec/base58.h"
#include "platform/codec/base64.h"
#include "platform/codec/bech32.h"
#include "platform/codec/hex.h"

namespace platform {
namespace {

using namespace std::string_view_literals;

TEST(Hex, WritesLowerCaseAndReadsEitherCase) {
  const Bytes bytes = {0x00, 0x9A, 0xFF};
  EXPECT_EQ(to_hex(bytes), "009aff");
  EXPECT_EQ(secret_to_hex(bytes).view(), "009aff");
  EXPECT_EQ(from_hex("009AfF"), bytes);
  EXPECT_EQ(to_hex(secret_from_hex("009AfF").value()), "009aff");
  EXPECT_EQ(from_hex(""), Bytes{});
  EXPECT_EQ(secret_from_hex(""), SecretBytes{});
  // The size in the template argument is exact: three bytes do not fit a request for two, although
  // the text itself is good hex.
  EXPECT_FALSE(from_hex<2>("009aff"));
}

TEST(Hex, RefusesOddLengthsAndOtherCharacters) {
  // The sv suffix keeps the zero bytes in the text. As a plain C string, "00\0\0" would end after
  // "00" and be accepted. "é" takes two bytes in UTF-8, so its length is even and only its
  // characters can be refused.
  for (const auto text : {"0"sv, "abc"sv, "0g"sv, "g000"sv, "0x00"sv, "00  "sv, "00\0\0"sv, "é"sv}) {
    EXPECT_FALSE(from_hex(text)) << text;
    EXPECT_FALSE(secret_from_hex(text)) << text;
  }
}

TEST(Hex, ReadsLongTextsWholeAndRefusesAnyOtherCharacterInThem) {
  // Long texts are read sixteen digits at a time, and what is left one pair at a time.
  Bytes every(256 + 5);
  // The values wrap after 255, so the 261 bytes hold each byte value and then 0 to 4 again. Their
  // 522 digits make 32 blocks of sixteen and leave five pairs.
  std::iota(every.begin(), every.end(), 0);
  std::string text = to_hex(every);
  EXPECT_EQ(from_hex(text), every);
  std::ranges::transform(text, text.begin(), [](char c) { return c >= 'a' ? static_cast<char>(c - 32) : c; });
  EXPECT_EQ(from_hex(text), every);
  // Positions 0 and 15 are the ends of the first block, 16 starts the second, 257 lies inside a
  // later one, and the last digit falls among the pairs left over.
  for (const std::size_t at : {0UL, 15UL, 16UL, 257UL, text.size() - 1}) {
    // The first six are the direct neighbours of the ranges 0-9, A-F and a-f. '\xB0' and '\xE6'
    // are '0' and 'f' with the top bit set, which a reader that drops that bit would take for
    // digits.
    for (const char wrong : {'/', ':', '@', 'G', '`', 'g', ' ', '\0', '\x80', '\xB0', '\xE6'}) {
      std::string damaged = text;
      damaged[at] = wrong;
      EXPECT_FALSE(from_hex(damaged)) << at << " " << int(wrong);
    }
  }
}

TEST(Base64, WritesAndReadsEveryAmountOfFill) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foo\xFB\xFF", "Zm9v+/8="}};
  // The last case reaches the two digits outside letters and numbers: the bytes FB FF split into
  // 62, 63 and 60, written "+/8".
  for (const auto& [plain, text] : cases) {
    EXPECT_EQ(to_base64(bytes_of(plain)), text);
    EXPECT_EQ(secret_to_base64(bytes_of(plain)).view(), text);
    EXPECT_EQ(text_of(from_base64(text).value()), plain);
  }
}

TEST(Base64, RefusesEveryOtherSpelling) {
  // "Zh==" and "Zm9=" differ from "Zg==" and "Zm8=" only in bits that belong to no byte. Accepting
  // them would give one value several spellings.
  for (const auto text : {"Zg"sv, "Zg="sv, "Zg==="sv, "Zh=="sv, "Zm9="sv, "Zm9v\n"sv, "Zm 9v"sv, "Zg==Zg=="sv,
                          "===="sv, "-_8="sv, "Zm9v\0"sv, "Zmé"sv, "Z"sv})
    EXPECT_FALSE(from_base64(text)) << text;
}

TEST(Base58Check, KeepsLeadingZerosAndChecksTheSum) {
  const std::pair<const char*, const char*> cases[] = {
      {"00751e76e8199196d454941c45d1b3a323f1433bd6", "1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAMH"},
      {"000000000000000000000000000000000000000000", "1111111111111111111114oLvT2"},
      {"", "3QJmnh"},
  };
  // A leading zero byte becomes one '1', so 21 zero bytes give 21 ones before the digits of the
  // checksum. An empty payload is still written, as its checksum alone.
  for (const auto& [payload, text] : cases) {
    EXPECT_EQ(to_base58check(from_hex(payload).value()), text);
    EXPECT_EQ(to_hex(from_base58check(text).value()), payload);
  }
  // "111" is three zero bytes, fewer than the four of a checksum. "13QJmnh" puts a zero byte in
  // front of the empty payload's text, so the sum no longer fits, and '0' is no Base58 digit.
  for (const char* text : {"", "111", "3QJmni", "13QJmnh", "3QJmnh ", "0QJmnh"})
    EXPECT_FALSE(from_base58check(text)) << text;
}

TEST(Bech32, MatchesThePublishedTextsOfBothChecksums) {
  const struct {
    const char* text;
    const char* data;
    Bech32Checksum checksum;
  } cases[] = {
      {"abcdef1qpzry9x8gf2tvdw0s3jn54khce6mua7lmqqqxw", "00443214c74254b635cf84653a56d7c675be77df",
       Bech32Checksum::Classic},
      {"abcdef1l7aum6echk45nj3s0wdvt2fg8x9yrzpqzd3ryx", "ffbbcdeb38bdab49ca307b9ac5a928398a418820",
       Bech32Checksum::Modified},
  };
  for (const auto& [text, data, checksum] : cases) {
    EXPECT_EQ(to_bech32("abcdef", from_hex(data).value(), checksum), text);
    const Bech32 decoded = from_bech32(text).value();
    EXPECT_EQ(decoded.prefix, "abcdef");
    EXPECT_EQ(decoded.checksum, checksum);
    EXPECT_EQ(to_hex(decoded.data), data);
  }
  // A text wholly in upper case is accepted, and its prefix comes back in the case in which it was
  // written.
  EXPECT_EQ(from_bech32("A12UEL5L").value().prefix, "A");
}

TEST(Bech32, RefusesMalformedTexts) {
  // The literal with \x80 is split because the escape would otherwise swallow the hex digits "1e"
  // after it. "a12UEL5L" mixes the cases, and "a12uel5m" has one wrong checksum digit.
  for (const char* text : {"", "pzry9x0s0muk", "10a06t8", "x1b4n0q5v", "li1dgmt3", "A1G7SGD8", "a12UEL5L",
                           "a12uel5m", " 1nwldj5",
                           "\x80"
                           "1eym55h"})
    EXPECT_FALSE(from_bech32(text)) << text;
  // The checksums are right, but the digits are not whole bytes: five spare bits, and a spare bit that is
  // set.
  for (const char* text : {"a1q3g6mn3", "a1qpamnt9j"}) EXPECT_FALSE(from_bech32(text)) << text;
}

}  // namespace
}  // namespace platform
