/*
 * Converts between the fixed-size memo field and the four forms that it can take. Writing
 * dispatches on the variant; reading sorts by the first byte and, for text, strips the zero
 * padding. A text that itself ends in zero characters therefore comes back shorter.
 */
#include "wallet/protocol/memo.h"

#include "platform/text.h"

namespace brimlet::memo {
namespace {

// The first byte tells the form.
constexpr std::uint8_t LAST_TEXT_TAG = 0xF4;
constexpr std::uint8_t OPAQUE_TAG = 0xFF;
constexpr MemoBytes NO_MEMO = {zcash::NO_MEMO};

MemoBytes encode(const Memo::Empty& /*memo*/) { return NO_MEMO; }

MemoBytes encode(const Memo::Text& memo) {
  const auto field = MemoBytes::padded(platform::bytes_of(memo.text));
  invariant(field.has_value(), "a text memo is longer than the memo field");
  return *field;
}

MemoBytes encode(const Memo::Reserved& memo) { return memo.field; }

MemoBytes encode(const Memo::Opaque& memo) {
  MemoBytes field = {{OPAQUE_TAG}};
  std::ranges::copy(memo.data, field.bytes.begin() + 1);
  return field;
}

}  // namespace

MemoBytes MemoBytes::from(const Memo& memo) {
  return std::visit([](const auto& form) { return encode(form); }, memo.form);
}

std::optional<MemoBytes> MemoBytes::padded(ByteView start) {
  if (start.size() > MEMO_SIZE) return std::nullopt;
  MemoBytes field;
  std::ranges::copy(start, field.bytes.begin());
  return field;
}

platform::Result<Memo, Utf8Error> Memo::try_from(const MemoBytes& field) {
  const ByteView bytes = field.bytes;
  if (bytes[0] == OPAQUE_TAG) return Memo{Opaque{*platform::to_array<MEMO_SIZE - 1>(bytes.subspan(1))}};
  // The no-memo field of ZIP 302 starts with 0xF6, above the text range, so it must be matched
  // before the reserved case takes it.
  if (field == NO_MEMO) return Memo{Empty{}};
  if (bytes[0] > LAST_TEXT_TAG) return Memo{Reserved{field}};

  // A field of nothing but zeros ends as an empty Text, not as Empty.
  std::string_view text = platform::text_of(bytes);
  while (text.ends_with('\0')) text.remove_suffix(1);
  const std::size_t valid = platform::valid_utf8_length(text);
  if (valid != text.size()) return fail(Utf8Error{valid});
  return Memo{Text{std::string(text)}};
}

}  // namespace brimlet::memo
