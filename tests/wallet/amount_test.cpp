/*
 * Checks the conversion between integer zats and decimal text, where one coin is 100,000,000 zats,
 * including the limits of both directions.
 */
#include "wallet/amount.h"

#include "tests/support/results.h"

namespace brimlet {
namespace {

TEST(Amount, IsWrittenWithEightDecimals) {
  EXPECT_EQ(format_blt(1), "0.00000001");
  EXPECT_EQ(format_blt(150'000'000), "1.50000000");
  EXPECT_EQ(format_blt(UINT64_MAX), "184467440737.09551615");
}

TEST(Amount, ReadsPlainDecimal) {
  // Leading zeros do not count towards overflow, and a no-break space is trimmed like other
  // whitespace. The last row is the largest amount accepted.
  const std::pair<const char*, std::uint64_t> cases[] = {
      {"0", 0},
      {"1.", 100'000'000},
      {".5", 50'000'000},
      {"0.00000001", 1},
      {"\u00A0 2.5\n", 250'000'000},
      {"0000000000000000000000007", 700'000'000},
      {"21000000", 2'100'000'000'000'000},
  };
  for (const auto& [text, zats] : cases) EXPECT_EQ(must(parse_blt(text)), zats) << text;
}

TEST(Amount, RefusesWhatIsNotPlainDecimal) {
  // "21000000.00000001" is one zat above that limit. "184467440737.09551616" is 2^64 zats, which
  // would wrap to 0 in 64 bits.
  for (const std::string text : {"", ".", "+1", "-1", "1e3", "1,5", "1 5", "1.2.3", "١", "0.000000001",
                                 "21000000.00000001", "184467440737.09551616", "99999999999999999999"})
    EXPECT_THAT(parse_blt(" " + text + "\t"), FailsWith("invalid amount: " + text));
}

}  // namespace
}  // namespace brimlet
