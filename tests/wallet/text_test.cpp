#include "wallet/text.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::string_view_literals;

TEST(DisplayText, RemovesControlCharactersAndNothingElse) {
  EXPECT_EQ(display_text("a\r\nb\tc\u0085d"), "a  b c d");
  EXPECT_EQ(display_text("a\0\a\x1B[0m\x1F\x7F\u0086\u009F"sv), "a[0m");
  EXPECT_EQ(display_text("  ~\u00A0\u200B\u2028😀 "), "  ~\u00A0\u200B\u2028😀 ");
  // Dropping the bell must not join the bytes around it into the control character U+009B.
  EXPECT_EQ(display_text("\xC2\a\x9B"), "\uFFFD\uFFFD");
}

}  // namespace
}  // namespace brimlet
