#pragma once

#include <compare>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "zcash/prelude.h"

namespace zcash {

struct TxId {
  Bytes32 bytes{};  ///< In the order in which the hash produced them.

  /// From the display form, in either letter case.
  static std::optional<TxId> parse(std::string_view text);
  /// The display form: the bytes in reverse order, as 64 lower-case hex digits.
  std::string fmt() const;

  friend auto operator<=>(const TxId&, const TxId&) = default;
};

/// The debug form: `TxId("…")`.
std::ostream& operator<<(std::ostream& stream, const TxId& id);

}  // namespace zcash
