/*
 * Turns a node choice into the RpcConfig that reaches the node, and such a config back into what
 * the settings page shows. Stored choices are read leniently: one that yields no config ends as
 * the own node. A view from the page is read strictly, and the user gets an error instead. The
 * config accepted there goes to store_view together with the same view, and only the fields that
 * its mode uses are written.
 */
#include "src/settings/node_choice.h"

#include <fmt/core.h>

#include "build_settings.h"
#include "platform/number.h"
#include "platform/text.h"
#include "src/settings/environment.h"

namespace brimlet::settings {
namespace {

using platform::Error;
using rpc::NodeMode;
using rpc::RpcConfig;

// Mainnet's address has to pass the check for custom addresses; if it fails, Mainnet has no public
// node, just like Regtest.
std::optional<std::string> built_in_node_url(Network network) {
  if (network == Network::Testnet) return std::string(build_settings::TESTNET_NODE_URL);
  if (network == Network::Mainnet)
    if (const auto checked = RpcConfig::custom(build_settings::MAINNET_NODE_URL)) return checked->url;
  return std::nullopt;
}

std::string public_url_of(Network network) {
  const auto config = public_node_rpc_config(network);
  return config ? config->url : "";
}

std::string cookie_text_of(const RpcConfig& config) {
  return config.cookie_path ? platform::display_path(*config.cookie_path) : "";
}

/// 0 when the address does not end in a port.
std::uint16_t port_of(std::string_view url) {
  std::string_view digits = url.substr(url.rfind(':') + 1);
  while (digits.ends_with('/')) digits.remove_suffix(1);
  return platform::parse_unsigned<std::uint16_t>(digits).value_or(0);
}

/// Only what differs from the network's usual own node is stored.
void store_own_node(NetworkNode& choice, const SettingsView& view, const RpcConfig& config) {
  const RpcConfig usual = RpcConfig::default_for(view.network);
  choice.rpc_port = config.url == usual.url ? std::nullopt : std::optional(view.rpc_port);
  // A cookie field left blank on the page has already become the usual path in the config, so the
  // two texts agree and nothing is stored.
  const std::string cookie_path = cookie_text_of(config);
  choice.cookie_path = cookie_path == cookie_text_of(usual) ? std::nullopt : std::optional(cookie_path);
}

}  // namespace

RpcConfig own_node_rpc_config(Network network, std::optional<std::uint16_t> port,
                              const std::optional<std::string>& cookie_path) {
  RpcConfig config = RpcConfig::default_for(network);
  if (port) config.url = rpc::own_node_url(*port);
  // A blank path counts as none and keeps the network's usual one.
  if (cookie_path && !platform::trim(*cookie_path).empty()) config.cookie_path = platform::trim(*cookie_path);
  return config;
}

std::optional<RpcConfig> public_node_rpc_config(Network network) {
  auto url = built_in_node_url(network);
  // Comes before the environment variable is read, so the variable can replace a public node but
  // cannot give Regtest one.
  if (!url) return std::nullopt;
  if (const auto other = environment(PUBLIC_NODE_VARIABLE)) url = rpc::tidy_url(platform::utf8_lossy(*other));
  return RpcConfig{.url = *url, .timeout_secs = rpc::REMOTE_NODE_TIMEOUT_SECS, .mode = NodeMode::Public};
}

// A Public choice for Regtest gets no config from the first test, skips the second and ends as the
// own node, with the port and cookie path remembered in the choice.
RpcConfig rpc_config_for_node(const NetworkNode& choice) {
  if (choice.node_mode == NodeMode::Public)
    if (auto config = public_node_rpc_config(choice.network)) return *config;
  if (choice.node_mode == NodeMode::Custom && choice.custom_url)
    if (auto config = RpcConfig::custom(*choice.custom_url)) return *config;
  return own_node_rpc_config(choice.network, choice.rpc_port, choice.cookie_path);
}

SettingsView build_settings_view(Network network, const RpcConfig& config, bool allow_unshielded_coinbase,
                                 const std::optional<std::string>& custom_url) {
  // Only a config in own-node mode carries an own node's port and cookie path; in the other modes
  // the network's usual ones fill those fields.
  const RpcConfig own_node = config.mode == NodeMode::OwnNode ? config : RpcConfig::default_for(network);
  // The mode comes from the config and not from the stored choice, so a fallback to the own node
  // shows as such. A remembered custom address is shown in the other modes too.
  SettingsView view{.network = network,
                    .node_mode = config.mode,
                    .rpc_port = port_of(own_node.url),
                    .cookie_path = cookie_text_of(own_node),
                    .custom_url = config.mode == NodeMode::Custom ? config.url : custom_url.value_or(""),
                    .allow_unshielded_coinbase = allow_unshielded_coinbase,
                    .public_url = public_url_of(network)};
  for (const Network listed : {Network::Mainnet, Network::Testnet, Network::Regtest})
    view.networks.emplace_back(name_of(listed), public_url_of(listed));
  return view;
}

SettingsView settings_view(const Settings& settings, Network network) {
  const NetworkNode choice = node_choice_of(settings, network);
  // The coinbase permission is stored once, for the network in use, so the view of another network
  // shows it as off.
  return build_settings_view(network, rpc_config_for_node(choice),
                             network == settings.network && settings.allow_unshielded_coinbase,
                             choice.custom_url);
}

platform::Result<RpcConfig> rpc_config_for_view(const SettingsView& view) {
  if (view.node_mode == NodeMode::Custom)
    return TRY_OR(RpcConfig::custom(view.custom_url),
                  Error{"Enter the node's address starting with https:// (http:// only for 127.0.0.1)."});
  if (view.node_mode == NodeMode::Public)
    return TRY_OR(
        public_node_rpc_config(view.network),
        Error{fmt::format("There is no public node for {}. Choose your own node.", name_of(view.network))});
  // Zero is also what port_of gives for an address without a port; the type itself rules out more
  // than 65535.
  if (view.rpc_port == 0) return fail(Error{"Port must be a number from 1 to 65535."});
  return own_node_rpc_config(view.network, view.rpc_port, view.cookie_path);
}

void store_view(Settings& settings, const SettingsView& view, const RpcConfig& config) {
  // Read before switch_network changes settings.network. The coinbase permission does not carry
  // over to another network.
  const bool same_network = view.network == settings.network;
  settings.allow_unshielded_coinbase = same_network && view.allow_unshielded_coinbase;
  // Has to precede the writes below: they go to the choice in use, which until the switch is still
  // that of the network being left.
  if (!same_network) switch_network(settings, view.network);
  settings.node_mode = config.mode;
  if (config.mode == NodeMode::OwnNode) store_own_node(settings, view, config);
  if (config.mode == NodeMode::Custom) settings.custom_url = config.url;
}

}  // namespace brimlet::settings
