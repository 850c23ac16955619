// From a node choice to the node settings of the wallet library, and to and from the settings page.
#pragma once

#include <string_view>
#include <utility>

#include "src/settings/settings.h"
#include "wallet/storage/json_names.h"

namespace brimlet::settings {

rpc::RpcConfig own_node_rpc_config(Network network, std::optional<std::uint16_t> port,
                                   const std::optional<std::string>& cookie_path);
/// Nothing for a network without a public node.
std::optional<rpc::RpcConfig> public_node_rpc_config(Network network);
/// A choice that cannot be followed falls back to the own node, which tells no stranger anything.
rpc::RpcConfig rpc_config_for_node(const NetworkNode& choice);

/// What the settings page shows and sends back.
struct SettingsView {
  Network network = Network::Mainnet;
  rpc::NodeMode node_mode = rpc::NodeMode::Public;  ///< The mode in effect.
  std::uint16_t rpc_port = 0;                       ///< 0 when it cannot be told.
  std::string cookie_path;
  std::string custom_url;
  bool allow_unshielded_coinbase = false;
  std::string public_url;
  std::vector<std::pair<std::string, std::string>> networks;  ///< Each name with its public node, if any.
};

constexpr auto json_table(json::For<SettingsView> /*tag*/) {
  return json::record("SettingsView",  //
                      json::member("network", &SettingsView::network),
                      json::member("nodeMode", &SettingsView::node_mode),
                      json::member("rpcPort", &SettingsView::rpc_port),
                      json::member("cookiePath", &SettingsView::cookie_path),
                      json::defaulted("customUrl", &SettingsView::custom_url),
                      json::defaulted("allowUnshieldedCoinbase", &SettingsView::allow_unshielded_coinbase),
                      json::defaulted("publicUrl", &SettingsView::public_url),
                      json::defaulted("networks", &SettingsView::networks));
}

SettingsView build_settings_view(Network network, const rpc::RpcConfig& config,
                                 bool allow_unshielded_coinbase,
                                 const std::optional<std::string>& custom_url);
/// The view of the network in use, or of the choice remembered for another.
SettingsView settings_view(const Settings& settings, Network network);

/// The node settings that the page asks for, or the sentence that refuses them.
platform::Result<rpc::RpcConfig> rpc_config_for_view(const SettingsView& view);
/// Stores a view that `rpc_config_for_view` accepted as `config`.
void store_view(Settings& settings, const SettingsView& view, const rpc::RpcConfig& config);

}  // namespace brimlet::settings
