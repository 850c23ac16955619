// The program's own settings and their file, "gui-settings.json". Nothing in them is secret.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wallet/storage/rpc_config.h"

namespace brimlet::settings {

/// How the node of one network is reached. Members that the mode does not use are remembered all the same.
struct NetworkNode {
  Network network = Network::Mainnet;
  rpc::NodeMode node_mode = rpc::NodeMode::Public;
  std::optional<std::uint16_t> rpc_port;   ///< Of the own node, unless it is the network's usual one.
  std::optional<std::string> cookie_path;  ///< Of the own node, unless it is the usual one.
  std::optional<std::string> custom_url;
};

/// Its base is the network in use, with that network's node choice.
struct Settings : NetworkNode {
  /// Mined coins may be spent without shielding them first. Only the test networks accept that.
  bool allow_unshielded_coinbase = false;
  /// The wallet files whose recovery phrase has been checked.
  std::vector<Path> verified;
  std::vector<NetworkNode> other_networks;
};

/// The defaults when the file is missing, unreadable or invalid.
Settings load_settings(const Path& folder);
/// Two saves of one process would share a temporary file, so each is made under the settings' lock.
platform::Result<void> save_settings(const Settings& settings, const Path& folder);

/// Whether the list of checked wallets can hold `path`. The file is JSON text, which holds only UTF-8.
bool can_record_wallet(const Path& path);

bool is_known_wallet(const std::vector<Path>& verified, const Path& path);
/// Takes `path` out of the list, and with `add` puts it back at the end.
void set_known_wallet(std::vector<Path>& verified, const Path& path, bool add);

/// The choice in use or remembered for `network`; the public node when there is neither.
NetworkNode node_choice_of(const Settings& settings, Network network);
/// Remembers the choice of the network that is left and brings back that of `network`.
void switch_network(Settings& settings, Network network);

}  // namespace brimlet::settings
