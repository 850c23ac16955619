/*
 * Converts transaction ids to and from reversed hex; text that from_reversed_hex rejects becomes
 * an empty optional, so callers must test the result before using it.
 */
#include "zcash/txid.h"

#include <ostream>

#include "platform/codec/hex.h"

namespace zcash {

std::optional<TxId> TxId::parse(std::string_view text) {
  const auto hash = platform::from_reversed_hex(text);
  return hash ? std::optional(TxId{*hash}) : std::nullopt;
}

std::string TxId::fmt() const { return platform::to_reversed_hex(bytes); }

std::ostream& operator<<(std::ostream& stream, const TxId& id) {
  return stream << "TxId(\"" << id.fmt() << "\")";
}

}  // namespace zcash
