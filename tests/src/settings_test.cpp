/*
 * Tests the settings file and the choice of node that it stores. The first half writes text to the
 * file, loads it and looks at the fields, or saves and compares the bytes. The second half turns a
 * choice into a node configuration and back into the view that the user sees. The file holds the
 * current network's choice at its top level and those of the other networks in a list, so changing
 * the network moves entries between the two.
 */
#include "src/settings/node_choice.h"
#include "tests/host/home.h"
#include "tests/support/results.h"

namespace brimlet::settings {
namespace {

using rpc::NodeMode;
using testing::ElementsAre;
using testing::Field;
using testing::StartsWith;

class SettingsTest : public testing::Test {
 protected:
  // Gives back plain settings and no error: a file that cannot be read shows itself by the
  // defaults.
  Settings load(const std::string& text) {
    test::write_text(home_.settings_file(), text);
    return load_settings(home_.config_dir());
  }

  // Works out the node configuration first, since storing a view needs both.
  static void choose(Settings& settings, const SettingsView& view) {
    store_view(settings, view, must(rpc_config_for_view(view)));
  }

  test::Home home_;
};

TEST_F(SettingsTest, FileKeepsItsForm) {
  // Must come back byte for byte: the order of the members, null for what is unset, "é" unescaped
  // and no line break at the end.
  const std::string text = R"({
  "network": "Testnet",
  "nodeMode": "Custom",
  "rpcPort": 9000,
  "cookiePath": null,
  "customUrl": "https://é.example",
  "allowUnshieldedCoinbase": true,
  "verified": [],
  "otherNetworks": [
    {
      "network": "Regtest",
      "nodeMode": "OwnNode",
      "rpcPort": null,
      "cookiePath": "/c",
      "customUrl": null
    }
  ]
})";
  // Neither level of the folder exists yet, so saving has to create both.
  must(save_settings(load(text), home_.path() / "new/folder"));
  EXPECT_EQ(test::read_text(home_.path() / "new/folder/gui-settings.json"), text);
}

TEST_F(SettingsTest, ReadsOlderAndNewerFiles) {
  // An unknown member is skipped, and the coinbase member is taken under its older name. The
  // missing mode becomes the own node on Regtest, whereas Mainnet defaults to the public one.
  const Settings settings = load(R"({"theme":[{}],"regtestCoinbaseSpendable":true,"network":"Regtest"})");
  EXPECT_EQ(settings.network, Network::Regtest);
  EXPECT_EQ(settings.node_mode, NodeMode::OwnNode);
  EXPECT_TRUE(settings.allow_unshielded_coinbase);
}

TEST_F(SettingsTest, InvalidFileGivesTheDefaults) {
  // One fault discards the whole file, even where the network itself reads well as Testnet. The
  // older and the newer name of the coinbase member count as the same member given twice.
  for (
      const char* text : {
          "",
          R"({"nodeMode":"OwnNode"})",
          R"({"network":"Testnet","network":"Testnet"})",
          R"({"network":"Testnet","nodeMode":"OwnNode "})",
          R"({"network":"Testnet","rpcPort":65536})",
          R"({"network":"Testnet","regtestCoinbaseSpendable":true,"allowUnshieldedCoinbase":true})",
          R"({"network":"Testnet","otherNetworks":[{"network":"Regtest"}]})",
          R"({"network":"Testnet"} x)",
          // One object, in which no member comes twice, not even one that is skipped.
          R"(["Testnet","OwnNode",null,null,null,false,[],[]])",
          R"({"network":"Testnet","theme":1,"theme":1})",
          R"({"network":"Testnet","otherNetworks":[["Regtest","OwnNode"]]})",
          R"({"network":"Testnet","otherNetworks":[{"network":"Regtest","nodeMode":"OwnNode","x":1,"x":1}]})",
      }) {
    const Settings settings = load(text);
    EXPECT_EQ(settings.network, Network::Mainnet) << text;
    EXPECT_EQ(settings.node_mode, NodeMode::Public) << text;
  }
}

TEST_F(SettingsTest, FailedSaveSaysWhichStepAndKeepsTheFile) {
  test::write_text(home_.settings_file(), "old");
  // A folder cannot be made below a path that is a regular file.
  EXPECT_THAT(save_settings({}, home_.settings_file() / "below"),
              FailsWith(StartsWith("Cannot create settings folder: ")));
  // The byte 0xFF never occurs in UTF-8, so this path cannot be written as JSON.
  EXPECT_THAT(save_settings({.verified = {"\xff"}}, home_.config_dir()), testing::Not(Succeeds()));
  home_.block_settings(true);
  EXPECT_THAT(save_settings({}, home_.config_dir()), FailsWith(StartsWith("Cannot write settings: ")));
  // Compared after all three failures: none of them may have emptied or replaced the file.
  EXPECT_EQ(test::read_text(home_.settings_file()), "old");
}

TEST_F(SettingsTest, KnownWalletsAreComparedAsPaths) {
  // The first and the last entry name the same folder in different spellings. Setting the wallet
  // as known removes both and adds one entry at the end.
  std::vector<Path> verified{"/a/w/", "/b", "/a/./w"};
  EXPECT_TRUE(is_known_wallet(verified, "/a//w"));
  set_known_wallet(verified, "/a/w", true);
  EXPECT_THAT(verified, ElementsAre("/b", "/a/w"));
}

TEST_F(SettingsTest, ChoiceThatCannotBeFollowedFallsBackToTheOwnNode) {
  // The spaces and the trailing slashes must go before the address is used. It replaces the public
  // node of Mainnet and Testnet but gives Regtest none.
  const test::ScopedEnv public_node("BRIMLET_GUI_PUBLIC_NODE_URL", "  https://other.example/// ");
  // A custom address that is missing, or that uses http to a remote host, gives way to the own
  // node. The chosen port is kept, as 9 shows; otherwise the network's usual one is taken, 8732 or
  // 18732.
  const std::vector<std::tuple<NetworkNode, NodeMode, std::string>> cases{
      {{Network::Mainnet, NodeMode::Public}, NodeMode::Public, "https://other.example"},
      {{Network::Testnet, NodeMode::Public}, NodeMode::Public, "https://other.example"},
      {{Network::Regtest, NodeMode::Public}, NodeMode::OwnNode, "http://127.0.0.1:18732"},
      {{Network::Mainnet, NodeMode::Custom, 9, {}, "https://a.example/"},
       NodeMode::Custom,
       "https://a.example"},
      {{Network::Mainnet, NodeMode::Custom, 9, {}, "http://a.example"},
       NodeMode::OwnNode,
       "http://127.0.0.1:9"},
      {{Network::Mainnet, NodeMode::Custom}, NodeMode::OwnNode, "http://127.0.0.1:8732"},
  };
  for (const auto& [choice, mode, url] : cases) {
    EXPECT_EQ(rpc_config_for_node(choice).url, url);
    EXPECT_EQ(rpc_config_for_node(choice).mode, mode) << url;
  }
}

// The view has 0 where the address names no port or one above 65535.
TEST_F(SettingsTest, ViewReadsThePortOffTheAddress) {
  for (const auto& [url, port] : std::map<std::string, int>{{"http://127.0.0.1:18732//", 18732},
                                                            {"http://[::1]:+7", 7},
                                                            {"http://localhost", 0},
                                                            {"h:65536", 0}})
    EXPECT_EQ(build_settings_view(Network::Testnet, {.url = url}, false, {}).rpc_port, port) << url;
}

TEST_F(SettingsTest, StoresOnlyWhatDiffersFromTheUsualOwnNode) {
  Settings settings;
  choose(settings, {Network::Mainnet, NodeMode::OwnNode, 9000, " /my/cookie "});
  EXPECT_EQ(settings.rpc_port, 9000);
  EXPECT_EQ(settings.cookie_path, "/my/cookie");
  // Starts from the port and cookie stored above, so the loop also shows that returning to the
  // usual values clears them. A blank cookie and the usual path both count as the usual one.
  for (const std::string& cookie : {std::string("  "), folders::node_cookie()->string()}) {
    choose(settings, {Network::Mainnet, NodeMode::OwnNode, 8732, cookie});
    EXPECT_EQ(settings.rpc_port, std::nullopt);
    EXPECT_EQ(settings.cookie_path, std::nullopt);
  }
}

TEST_F(SettingsTest, EachNetworkRemembersItsOwnChoice) {
  Settings settings;
  choose(settings, {Network::Mainnet, NodeMode::Custom, 0, "", " https://main.example/ ", true});
  // Testnet keeps neither the address, which an own node has no use for, nor the coinbase flag.
  choose(settings, {Network::Testnet, NodeMode::OwnNode, 9000, "", "https://unused.example", true});
  EXPECT_FALSE(settings.allow_unshielded_coinbase);
  EXPECT_EQ(settings.custom_url, std::nullopt);

  // Set by hand to show that the view of Mainnet leaves the flag out even when the settings have
  // it.
  settings.allow_unshielded_coinbase = true;
  const SettingsView left = settings_view(settings, Network::Mainnet);
  EXPECT_EQ(left.node_mode, NodeMode::Custom);
  EXPECT_FALSE(left.allow_unshielded_coinbase);

  // Choosing the public node keeps the custom address for later. Mainnet's entry leaves the list
  // and Testnet's takes its place there.
  choose(settings, {Network::Mainnet, NodeMode::Public});
  EXPECT_EQ(settings.custom_url, "https://main.example");
  EXPECT_THAT(settings.other_networks, ElementsAre(Field(&NetworkNode::rpc_port, 9000)));
}

}  // namespace
}  // namespace brimlet::settings
