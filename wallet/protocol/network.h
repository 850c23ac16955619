#pragma once

#include <cstdint>
#include <string_view>

namespace brimlet {

enum class Network : std::uint8_t { Testnet, Regtest, Mainnet };

/// The name under which a network is stored and shown.
constexpr std::string_view name_of(Network network) {
  switch (network) {
    case Network::Testnet: return "Testnet";
    case Network::Regtest: return "Regtest";
    case Network::Mainnet: return "Mainnet";
  }
  return {};
}

}  // namespace brimlet
