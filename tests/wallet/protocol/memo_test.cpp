#include "wallet/protocol/memo.h"

#include "tests/support/results.h"

namespace brimlet::memo {
namespace {

using namespace std::string_literals;

MemoBytes field_of(std::string_view start) { return MemoBytes::padded(platform::bytes_of(start)).value(); }

/// The memo in a field that starts so, which must be of that form and encode to the same field.
template <class Form>
Form decoded(std::string_view start) {
  const Memo memo = must(Memo::try_from(field_of(start)));
  EXPECT_EQ(MemoBytes::from(memo), field_of(start));
  return std::get<Form>(memo.form);
}

TEST(Memo, TheFirstByteTellsTheForm) {
  decoded<Memo::Empty>("\xF6");
  for (const char* start : {"\xF5", "\xF6\x01", "\xFE"}) decoded<Memo::Reserved>(start);
  EXPECT_EQ(decoded<Memo::Opaque>("\xFF\x07").data[0], 7);
  for (const std::string& text : {""s, "a\0é"s, "\U0010FFFF"s, std::string(MEMO_SIZE, 'x')})
    EXPECT_EQ(decoded<Memo::Text>(text).text, text);
}

TEST(Memo, RefusesBadTextAndTooManyBytes) {
  const auto memo = Memo::try_from(field_of("ab\xC3("));
  ASSERT_FALSE(memo.has_value());
  EXPECT_EQ(memo.error().valid_up_to, 2);
  EXPECT_FALSE(MemoBytes::padded(Bytes(MEMO_SIZE + 1)));
}

}  // namespace
}  // namespace brimlet::memo
