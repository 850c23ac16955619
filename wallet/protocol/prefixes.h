// What the coin's addresses and keys begin with on each network.
#pragma once

#include <optional>
#include <string_view>

#include "wallet/protocol/network.h"
#include "wallet/protocol/prelude.h"

namespace brimlet {

struct Prefixes {
  // Version bytes of Base58Check.
  ByteArray<2> p2pkh;
  ByteArray<2> p2sh;
  std::uint8_t wif;

  // Human-readable parts of Bech32 and Bech32m.
  std::string_view sapling_address;
  std::string_view unified_address;
  std::string_view tex_address;
  std::string_view unified_fvk;
  std::string_view unified_ivk;
  std::string_view sapling_extfvk;
  std::string_view sapling_fvk;
  std::string_view sapling_ivk;
};

const Prefixes& prefixes_of(Network network);

/// The network on which that kind of text has this human-readable part, compared byte for byte.
std::optional<Network> network_of_prefix(std::string_view Prefixes::* kind, std::string_view prefix);

}  // namespace brimlet
