/*
 * Takes a stored memo from hex to bytes, to a padded field, to a memo; a step that fails, or a
 * memo that is not text, gives nothing.
 */
#include "wallet/sapling/memo_text.h"

#include "platform/codec/hex.h"
#include "wallet/protocol/memo.h"
#include "wallet/text.h"

namespace brimlet::sapling {

std::optional<std::string> memo_text(std::string_view memo_hex) {
  const auto bytes = platform::from_hex(memo_hex);
  const auto field = bytes ? memo::MemoBytes::padded(*bytes) : std::nullopt;
  if (!field) return std::nullopt;
  const auto memo = memo::Memo::try_from(*field);
  const auto* text = memo ? std::get_if<memo::Memo::Text>(&memo->form) : nullptr;
  if (text == nullptr) return std::nullopt;
  return display_text(text->text);
}

}  // namespace brimlet::sapling
