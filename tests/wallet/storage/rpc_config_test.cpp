/*
 * Checks which node addresses each mode accepts, and how typed and default settings are filled in.
 * The address tests run a list of URLs through verdict() in all three modes, with one expected
 * result for the own node and one shared by the two remote modes. The tests of defaults point HOME
 * at a folder of their own, because the cookie's place is worked out from what lies under it.
 */
#include "wallet/storage/rpc_config.h"

#include <gmock/gmock.h>

#include "tests/support/results.h"
#include "tests/support/sandbox.h"

namespace brimlet::rpc {
namespace {

// Turns success and refusal alike into text, so that one comparison covers both.
std::string verdict(const std::string& url, NodeMode mode) {
  const Result<void> valid = RpcConfig{.url = url, .mode = mode}.validate();
  return valid ? "" : std::string(valid.error().code());
}

void expect_verdicts(std::initializer_list<std::string> urls, std::string_view own, std::string_view remote) {
  for (const std::string& url : urls) {
    EXPECT_EQ(verdict(url, NodeMode::OwnNode), own) << url;
    EXPECT_EQ(verdict(url, NodeMode::Public), remote) << url;
    EXPECT_EQ(verdict(url, NodeMode::Custom), remote) << url;
  }
}

TEST(RpcConfig, AcceptsThisComputerInEveryMode) {
  // Scheme and host ignore case, all of 127.x.x.x counts as loopback, and 127.1 is its short form.
  // In the last URL the question mark stands behind #, so it belongs to the fragment and is no
  // query.
  expect_verdicts({"http://127.0.0.1:8732", "HTTP://LocalHost:1/rpc", "http://127.200.3.4", "http://127.1",
                   "https://[::1]:8732", "http://[0:0:0:0:0:0:0:1]", "http://localhost/#a?b"},
                  "", "");
}

TEST(RpcConfig, AcceptsOtherComputersOverHttpsOnlyAndNeverAsTheOwnNode) {
  expect_verdicts(
      {"https://node.example", "https://10.0.0.1:8443/a#b", "https://localhost.", "https://[::2]"},
      "NonLoopbackRpc", "");
}

TEST(RpcConfig, RefusesWhatOnlyLooksLikeThisComputerAndAllThatIsMalformed) {
  using namespace std::string_literals;
  expect_verdicts({"http://192.168.1.2",
                   "http://128.0.0.1",
                   "http://0127.0.0.1",
                   "http://localhost.",
                   "http://[::ffff:127.0.0.1]",
                   "http://127.0.0.1.evil.example",
                   "http://localhost@evil.example",
                   "http://evil.example#@localhost",
                   "http://localhost\\@evil.example",
                   "http://evil.example\\@localhost",
                   "http://localhost\0.evil.example"s,
                   "https://user@localhost",
                   "https://:secret@localhost",
                   "https://localhost?",
                   "https://localhost/?a=b",
                   "ftp://localhost",
                   "file:///etc/passwd",
                   "localhost:8732",
                   "https://",
                   "https://localhost:65536",
                   ""},
                  "NonLoopbackRpc", "InvalidNodeUrl");
}

TEST(RpcConfig, TidiesATypedUrl) {
  // An em space and a line break are trimmed like ordinary blanks, and both closing slashes go.
  const RpcConfig config = must(RpcConfig::custom("\u2003 https://node.example/rpc//\n"));
  EXPECT_EQ(config, (RpcConfig{"https://node.example/rpc", std::nullopt, 30, NodeMode::Custom}));
  EXPECT_EQ(config.describe(), "node at https://node.example/rpc");
  EXPECT_THAT(RpcConfig::custom(" http://node.example/"),
              FailsWith(testing::HasSubstr("http://node.example")));
}

TEST(RpcConfig, ComparesCookiePathsAsPaths) {
  const RpcConfig config{.cookie_path = "/a/b"};
  EXPECT_EQ(config, RpcConfig{.cookie_path = "/a//b/"});
  EXPECT_NE(config, RpcConfig{.cookie_path = "/a/c"});
  EXPECT_NE(config, RpcConfig{});
}

TEST(RpcConfig, FindsTheOwnNodesCookie) {
  // The third row picks zebra: it holds testnet entries only and there is no brimletd. A mainnet
  // entry under zebra turns the choice back to brimletd, as the fifth row shows even with a
  // testnet entry beside it. The network asked for is Mainnet throughout.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{}, "brimletd"},
      {{"zebra"}, "brimletd"},
      {{"zebra/state/v1/testnet", "zebra/network/testnet.peers"}, "zebra"},
      {{"zebra/.cookie", "brimletd"}, "brimletd"},
      {{"zebra/state/v1/testnet", "zebra/state/v2/mainnet"}, "brimletd"},
      {{"zebra/network/mainnet.peers"}, "brimletd"},
  };
  for (const auto& [files, chosen] : cases) {
    // A new home for each row, so that the files of one row cannot sway the next.
    const test::TempDir home;
    const test::ScopedEnv variable("HOME", home.path());
    const Path caches = home / "Library/Caches";
    for (const auto& file : files) test::write_text(caches / file, "");
    EXPECT_EQ(RpcConfig::default_for(Network::Mainnet),
              (RpcConfig{"http://127.0.0.1:8732", caches / chosen / ".cookie", 15, NodeMode::OwnNode}))
        << testing::PrintToString(files);
  }
}

TEST(RpcConfig, HasNoCookieWithoutAHomeFolder) {
  const test::ScopedEnv no_home("HOME", "");
  EXPECT_EQ(RpcConfig::default_for(Network::Regtest), RpcConfig{.url = "http://127.0.0.1:18732"});
}

}  // namespace
}  // namespace brimlet::rpc
