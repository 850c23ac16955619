// The JSON names of the enumerations that the wallet file shares with the settings and the pages.
#pragma once

#include "platform/json/table.h"
#include "wallet/protocol/network.h"
#include "wallet/storage/rpc_config.h"

namespace brimlet {

namespace json = platform::json;

constexpr auto json_table(json::For<Network> /*tag*/) {
  return json::variants(name_of(Network::Testnet), name_of(Network::Regtest), name_of(Network::Mainnet));
}

namespace rpc {
constexpr auto json_table(json::For<NodeMode> /*tag*/) {
  return json::variants("Public", "OwnNode", "Custom");
}
}  // namespace rpc

}  // namespace brimlet
