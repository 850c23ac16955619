/*
 * Tests how a choice of node or network acts on an open or a locked wallet, and what the overview
 * tells when a node is away, lags or misbehaves. Every test starts with a wallet restored on node_
 * and synced with it, while other_, at height 1200, is there to switch to. The later tests make a
 * node serve faults in place of its answers and read the label and detail that come of them.
 */
#include "platform/codec/hex.h"
#include "src/app/sentences.h"
#include "tests/host/road_test.h"

namespace {

using test::Json;
using test::own_node_settings;
using test::TestNode;
using testing::StartsWith;

class NodeRoad : public test::RoadTest {
 protected:
  NodeRoad() {
    host_->restore_on(node_);
    host_->synced_with(node_);
  }

  TestNode other_{{.height = 1200}};
};

TEST_F(NodeRoad, ChangeOfNodeReachesTheOpenWalletAndItsFile) {
  Json custom = own_node_settings(other_);
  // The slash at the end is dropped: node_test and settings_get both answer the URL without it.
  custom.update({{"nodeMode", "Custom"}, {"customUrl", other_.public_url() + "/"}});
  must(host_->set(custom));
  EXPECT_EQ(host_->ok("node_test"),
            "Connected to node at " + other_.public_url() + ". block 1,200, Custom node · 8 peers.");
  host_->synced_with(other_);
  EXPECT_EQ(host_->ok("scan_progress").dump(), R"({"scanned":1200,"target":1200})");

  // With the settings cut down to the network, the URL read back after the restart can only come
  // from the wallet's file, hence the unlock before it is asked for.
  test::write_text(home_.settings_file(), R"({"network":"Regtest"})");
  restart();
  must(host_->unlock());
  EXPECT_EQ(host_->ok("settings_get")["customUrl"], other_.public_url());
}

TEST_F(NodeRoad, NodeChosenWhileLockedIsTheOnlyOneThatTheWalletTalksTo) {
  restart();
  must(host_->set(own_node_settings(other_)));
  // Choosing the same node again changes nothing, and must not make the program forget that the
  // choice changed in this run. Nor may the failed unlock that follows.
  must(host_->set(own_node_settings(other_)));
  EXPECT_THAT(host_->call("unlock", {{"passphrase", "a wrong one"}}), FailsWith(StartsWith("Wrong")));
  // From here on a single request to node_ would show that the wallet began with the node in its
  // file.
  node_.clear_requests();
  must(host_->unlock());
  host_->synced_with(other_);
  EXPECT_TRUE(node_.requests().empty());
}

// other_ was chosen in the run before, so this run finds it already in the settings. Going to
// Testnet and back to the same node leaves the Regtest choice as this run found it, and the unlock
// brings back the wallet's own port.
TEST_F(NodeRoad, WalletKeepsItsOwnNodeUnlessItsChoiceChangedInThisRun) {
  host_->ok("lock_wallet");
  must(host_->set(own_node_settings(other_)));
  restart();
  must(host_->set(own_node_settings(other_, "Testnet")));
  must(host_->set(own_node_settings(other_)));
  must(host_->unlock());
  EXPECT_EQ(host_->ok("settings_get")["rpcPort"], node_.port());
}

TEST_F(NodeRoad, ChangeOfNetworkClosesTheWalletAndEachNetworkHasItsOwn) {
  TestNode mainnet({.network = brimlet::Network::Mainnet, .height = 2});
  must(host_->set(own_node_settings(mainnet, "Mainnet")));
  EXPECT_EQ(host_->ok("app_state").dump(),
            R"({"hasWallet":false,"unlocked":false,"needsBackup":false,"network":"Mainnet"})");
  EXPECT_EQ(host_->ok("settings_get", {{"network", "Regtest"}})["rpcPort"], node_.port());

  must(host_->restore());
  mainnet.fund(host_->address("receive_unified_address"), 7);
  EXPECT_EQ(host_->synced_with(mainnet)["orchard"], "0.00000007 BLT");
  EXPECT_THAT(host_->call("receive_shielded_address"), FailsWith(StartsWith("Mainnet is Orchard only: ")));
  Json unshielded_coinbase = own_node_settings(mainnet, "Mainnet");
  unshielded_coinbase["allowUnshieldedCoinbase"] = true;
  EXPECT_THAT(host_->set(unshielded_coinbase),
              FailsWith(StartsWith("Internal error: Mainnet consensus requires")));

  must(host_->set(own_node_settings(other_)));
  // An unlock and not a restore, because the Regtest wallet is still there. Its total of zero
  // shows that the 7 units paid on Mainnet stayed in the other wallet.
  must(host_->unlock());
  EXPECT_EQ(host_->synced_with(other_)["total"], "0.00000000 BLT");
}

// If the failed switch left Testnet in memory as the current network, the second one would look
// like no change and the wallet would stay open.
TEST_F(NodeRoad, SwitchRepeatedAfterAFailedSaveStillClosesTheWallet) {
  // The temporary file's name ends in the number of the process that saves, which is command-host
  // and not the test.
  home_.block_settings(true, host_->pid());
  EXPECT_THAT(host_->set(own_node_settings(other_, "Testnet")),
              FailsWith(StartsWith("Cannot write settings: ")));
  home_.block_settings(false, host_->pid());
  must(host_->set(own_node_settings(other_, "Testnet")));
  EXPECT_EQ(host_->ok("app_state")["unlocked"], false);
  EXPECT_TRUE(other_.requests().empty());
}

TEST_F(NodeRoad, NodeThatIsAwayOrOnAnotherChainIsToldAsSuch) {
  node_.stop();
  EXPECT_EQ(host_->overview_at("Node offline")["offlineTitle"], "Can't reach your node");
  EXPECT_THAT(host_->call("node_test"), FailsWith(StartsWith("Node offline: node unreachable: ")));
  node_.start();
  EXPECT_EQ(host_->synced_with(node_)["offlineTitle"], "");

  const TestNode mainnet({.network = brimlet::Network::Mainnet});
  // The settings still name Regtest while the node is on Mainnet, which makes the mismatch.
  must(host_->set(own_node_settings(mainnet)));
  const std::string detail = host_->overview_at("Wrong network")["sync"]["detail"];
  EXPECT_THAT(detail, StartsWith("The node is on "));
  EXPECT_THAT(host_->call("node_test"), FailsWith("Wrong network: " + detail));
}

class MisbehavingNodeRoad : public NodeRoad {
 protected:
  /// Serves, after the wallet's tip, a real block of the node's own chain that does not follow it.
  void offer_an_unchained_block() {
    const std::string old_block = platform::to_hex(node_.raw_block(2));
    node_.fail("getblock", test::fault::RpcResult{"\"" + old_block + "\""}, TestNode::ALWAYS);
    // Mined after the fault is set, so that no pass can fetch the true block before the false one
    // is served.
    node_.mine();
  }
};

TEST_F(MisbehavingNodeRoad, BlockThatDoesNotContinueTheChainIsAskedForOnceAWaitAndNamed) {
  offer_an_unchained_block();
  host_->ok("node_retry");  // The one wake: the passes after it go on by themselves.
  Json overview;
  test::wait_until(
      [&] { return (overview = host_->ok("wallet_overview"))["sync"]["label"] == "Sync problem"; },
      "a second pass that stops at the same block");
  EXPECT_EQ(overview["sync"]["detail"], brimlet::commands::unchained_block_message(node_.height()));
  // Once the passes that a wake lets run at once are over, the worker waits before it asks again. Without
  // that wait it would ask about a hundred times a second, and never fall quiet.
  const auto quiet_for = [&](std::chrono::milliseconds span) {
    const std::size_t asked = node_.calls("getblock");
    std::this_thread::sleep_for(span);
    return node_.calls("getblock") == asked;
  };
  // At a hundred requests a second, 300 ms would see about thirty, so a span with none means that
  // the wait has begun. The second after it has to stay just as quiet.
  test::wait_until([&] { return quiet_for(std::chrono::milliseconds(300)); }, "the worker to wait");
  EXPECT_TRUE(quiet_for(std::chrono::seconds(1)));

  node_.clear_faults();
  EXPECT_EQ(host_->synced_with(node_)["sync"]["detail"], "Your node · 8 peers");
}

TEST_F(MisbehavingNodeRoad, FailureOfEveryPassIsShownWithItsReason) {
  // As long as the hex of a 32-byte root, so it fails by comparison and not by its form.
  const std::string wrong_root(64, '1');
  struct Case {
    std::function<void()> misbehave;
    std::string detail;
  };
  for (const auto& [misbehave, detail] : std::vector<Case>{
           {[&] { node_.fail(TestNode::ANY, test::fault::RpcError{-8, "no such thing"}, TestNode::ALWAYS); },
            "node RPC error -8: no such thing"},
           {[&] { node_.fail(TestNode::ANY, test::fault::Http{413, "too large"}, TestNode::ALWAYS); },
            "transaction too large for this node: "},
           {[&] { node_.fail("getblock", test::fault::RpcResult{R"("not hex")"}, TestNode::ALWAYS); },
            "internal error: getblock "},
           {[&] {
              const std::string state =
                  R"({"sapling":{"commitments":{"finalRoot":")" + wrong_root + R"("}}})";
              node_.fail("z_gettreestate", test::fault::RpcResult{state}, TestNode::ALWAYS);
              // Makes the wallet start over, which is why the mismatch is told at 0 and not at the
              // tip.
              host_->ok("wallet_rescan");
            },
            "internal error: tree root mismatch at 0: node " + wrong_root},
       }) {
    SCOPED_TRACE(detail);
    misbehave();
    // Gives the next pass a block to fetch, which the fault on getblock needs in order to strike.
    node_.mine();
    // A pass that was under way when the settings changed ends with a text of its own before the next tells.
    test::wait_until(
        [&] {
          return host_->overview_at("Sync problem")["sync"]["detail"].get<std::string>().starts_with(detail);
        },
        detail);
    // Each case ends with the wallet synced again, so the next cannot pass on a text left over
    // from this one.
    node_.clear_faults();
    must(host_->set(own_node_settings(node_)));
    host_->synced_with(node_);
  }
}

// The gap of 104 - 83 = 21 blocks is the smallest that goes beyond 20. The label gives both
// heights, and the detail stays that of a working node.
TEST_F(MisbehavingNodeRoad, NodeFarBehindTheWalletShowsHowFarBehindItIs) {
  node_.mine_to_height(104);
  host_->synced_with(node_);
  // Every pass fails on it, for being more than 20 blocks behind.
  const TestNode behind({.height = 83});
  must(host_->set(own_node_settings(behind)));
  EXPECT_EQ(host_->overview_at("Syncing · block 83 of 104")["sync"]["detail"], "Your node · 8 peers");
}

// The node does answer, but node_test puts the refusal under "Node offline", where a pass that
// meets the same fault shows "Sync problem".
TEST_F(MisbehavingNodeRoad, NodeThatRefusesARequestForItsSizeIsUnreachable) {
  node_.fail(TestNode::ANY, test::fault::Http{413, "too large"}, TestNode::ALWAYS);
  EXPECT_THAT(host_->call("node_test"),
              FailsWith(StartsWith("Node offline: transaction too large for this node: ")));
}

}  // namespace
