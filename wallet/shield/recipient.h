#pragma once

#include <cstdint>
#include <string>

namespace brimlet::wallet {

/// A destination that has been resolved to the pool it is paid in.
struct Recipient {
  enum class Kind : std::uint8_t { Transparent, Sapling, Orchard };

  Kind kind = Kind::Transparent;
  std::string address;  ///< For Orchard, the unified address that holds the receiver.
  std::string memo;     ///< The memo field in hex; a transparent recipient has none.

  bool operator==(const Recipient&) const = default;
};

}  // namespace brimlet::wallet
