// The container of unified addresses and viewing keys (ZIP 316). It checks the framing and the items' sizes;
// whether an item is a valid key or address is for the item's pool to say.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zcash/prelude.h"

namespace zcash::unified {

enum class Kind : std::uint8_t { Address, FullViewingKey, IncomingViewingKey };

/// Any other value is an item that this version does not know.
enum class Typecode : std::uint32_t { P2pkh = 0, P2sh = 1, Sapling = 2, Orchard = 3 };

struct Item {
  Item(Typecode code, ByteView bytes) : typecode(code), data(bytes.begin(), bytes.end()) {}

  Typecode typecode;
  SecretBytes data;  ///< May be a viewing key.

  friend bool operator==(const Item&, const Item&) = default;
};

struct Container {
  std::string prefix;       ///< The human-readable part, as it was written.
  std::vector<Item> items;  ///< By ascending typecode.

  /// The data of the item of that type, which has the size that the container's kind gives it.
  std::optional<ByteView> find(Typecode typecode) const;
};

/// The text of these items, given in any order. Fails if a type occurs twice, if there are both P2PKH and
/// P2SH, or if there is nothing but transparent items.
Result<std::string> encode(std::string_view prefix, std::vector<Item> items);

/// Reads a container of any prefix; the caller decides whether that is one of its own.
Result<Container> decode(Kind kind, std::string_view text);

}  // namespace zcash::unified
