/*
 * Reads and writes the settings file, and keeps the list of checked wallets and the node choice of
 * each network. A Settings object is itself the choice of the network in use, while choices for
 * other networks wait in other_networks. switch_network exchanges the two, and node_choice_of
 * looks in both places.
 */
#include "src/settings/settings.h"

#include <algorithm>

#include "platform/json/json.h"
#include "platform/text.h"
#include "wallet/storage/json_names.h"

namespace brimlet::settings {

constexpr auto json_table(json::For<NetworkNode> /*tag*/) {
  return json::record("NetworkNode",  //
                      json::member("network", &NetworkNode::network),
                      json::member("nodeMode", &NetworkNode::node_mode),
                      json::defaulted("rpcPort", &NetworkNode::rpc_port),
                      json::defaulted("cookiePath", &NetworkNode::cookie_path),
                      json::defaulted("customUrl", &NetworkNode::custom_url));
}

// Lists the members of the base again, so the choice in use lies at the top level of the file and
// the others under "otherNetworks".
constexpr auto json_table(json::For<Settings> /*tag*/) {
  return json::record("Settings",  //
                      json::member("network", &Settings::network),
                      // A file without a mode is older than the public node, and its owner chose none.
                      json::defaulted("nodeMode", &Settings::node_mode, rpc::NodeMode::OwnNode),
                      json::defaulted("rpcPort", &Settings::rpc_port),
                      json::defaulted("cookiePath", &Settings::cookie_path),
                      json::defaulted("customUrl", &Settings::custom_url),
                      json::defaulted("allowUnshieldedCoinbase", &Settings::allow_unshielded_coinbase)
                          .formerly("regtestCoinbaseSpendable"),
                      json::defaulted("verified", &Settings::verified),
                      json::defaulted("otherNetworks", &Settings::other_networks));
}

namespace {

constexpr std::string_view FILE_NAME = "gui-settings.json";

}  // namespace

Settings load_settings(const Path& folder) {
  const auto bytes = platform::read_file(folder / FILE_NAME);
  if (!bytes) return {};
  // Text that cannot be read as settings gives Mainnet with the public node, unlike a valid file
  // that merely lacks a mode, which gives the own node.
  return json::read<Settings>(platform::text_of(*bytes), json::Dialect::Document).value_or(Settings{});
}

platform::Result<void> save_settings(const Settings& settings, const Path& folder) {
  if (const auto created = platform::create_folders(folder); !created)
    return fail(platform::Error{"Cannot create settings folder: " + created.error().message});
  // The whole text is made before the file is touched, so a failure here leaves the old file as it
  // was.
  const SecretString text = TRY(json::write(settings, json::Layout::Pretty));
  // Through a temporary file of this process's own, as the wallet file: two programs may share the folder.
  // Forced to disk too, since settings lost to a power cut would fall back to the public node and ask again
  // for the check of every wallet's backup.
  if (const auto written = platform::replace_file(folder / FILE_NAME, text.bytes()); !written)
    return fail(platform::Error{"Cannot write settings: " + written.error().message});
  return {};
}

bool can_record_wallet(const Path& path) { return platform::is_utf8(path.native()); }

bool is_known_wallet(const std::vector<Path>& verified, const Path& path) {
  // The same comparison as in set_known_wallet, so an entry found here is one that can be removed
  // there.
  return std::ranges::any_of(verified, [&](const Path& entry) { return platform::same_path(entry, path); });
}

void set_known_wallet(std::vector<Path>& verified, const Path& path, bool add) {
  // Removing first keeps a path that is added twice to a single entry. Removing an unlisted path
  // changes nothing.
  std::erase_if(verified, [&](const Path& entry) { return platform::same_path(entry, path); });
  if (add) verified.push_back(path);
}

NetworkNode node_choice_of(const Settings& settings, Network network) {
  // Copies the base part alone, without the wallet list or the other networks.
  if (network == settings.network) return static_cast<const NetworkNode&>(settings);
  const auto remembered = std::ranges::find(settings.other_networks, network, &NetworkNode::network);
  return remembered != settings.other_networks.end() ? *remembered : NetworkNode{.network = network};
}

void switch_network(Settings& settings, Network network) {
  NetworkNode& in_use = settings;
  // The new choice is a finished copy before the exchange overwrites the base that it may be read
  // from. Only the base changes; the checked wallets stay.
  NetworkNode left = std::exchange(in_use, node_choice_of(settings, network));
  // Keeps the list to one entry a network and none for the one in use. From Mainnet to a
  // remembered Testnet, the Testnet entry goes and Mainnet's is added. Expects a network other
  // than the one in use, as store_view ensures.
  std::erase_if(settings.other_networks, [&](const NetworkNode& entry) {
    return entry.network == left.network || entry.network == network;
  });
  settings.other_networks.push_back(std::move(left));
}

}  // namespace brimlet::settings
