#pragma once

#include <string_view>

#include "wallet/viewkey/viewing_keys.h"

namespace brimlet::viewkey {

struct DecodedKey {
  ViewingKeys keys;
  std::string_view encoding;  ///< "ufvk", "uivk" or "sapling-extfvk".
};

/// Reads the key of a watch-only wallet: a unified full or incoming viewing key, or a Sapling extended full
/// viewing key. Where the chain never had Sapling, the Sapling part is dropped. No error repeats the key.
Result<DecodedKey> decode(Network network, std::string_view text);

}  // namespace brimlet::viewkey
