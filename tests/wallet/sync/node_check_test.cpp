/*
 * Covers two decisions about a node: check_node_chain asks a fake node over RPC and turns its
 * answers into a NodeSnapshot or a refusal, and send_gate judges such a snapshot together with the
 * wallet's heights. The fixture's helpers differ in the node, network and mode they hand to the
 * first. The table for the second builds its snapshots by hand and needs no node. A check of a
 * Regtest node also sets the upgrade heights that params reports afterwards, so those values
 * depend on which check ran last.
 */
#include "wallet/sync/node_check.h"

#include "tests/wallet/rpc/node_fixture.h"
#include "wallet/params.h"

namespace brimlet::sync {
namespace {

using namespace test::fault;
using enum Network;
using rpc::NodeMode;
using testing::StartsWith;

class NodeCheck : public test::NodeFixture {
 protected:
  // With genesis set, the node's first block must fit the network as well as its chain name;
  // without it the name alone decides.
  Result<NodeSnapshot> check(const test::TestNode& other, Network network, bool genesis = true) {
    return check_node_chain(must(rpc::Rpc::create(other.rpc_config(), clock)), network, genesis);
  }

  /// Of a Testnet node whose chain info has these further members.
  Result<NodeSnapshot> check_testnet(const std::string& members) {
    // The answer is canned but the node behind it is still a Regtest one, so the genesis
    // comparison has to be off for the check to get as far as the upgrade schedule.
    answer("getblockchaininfo", R"({"chain":"test",)" + members + "}");
    return check(node, Testnet, false);
  }

  Result<NodeSnapshot> check_as(NodeMode mode) { return check_node_chain(client(mode), Regtest, true); }
};

TEST_F(NodeCheck, AcceptsEachNetworksNodeForThatNetworkAlone) {
  const test::TestNode testnet({.network = Testnet});
  const test::TestNode mainnet({.network = Mainnet, .height = 3});
  EXPECT_THAT(check(node, Regtest), Succeeds());
  EXPECT_THAT(check(testnet, Testnet), Succeeds());
  const NodeSnapshot snapshot = must(check(mainnet, Mainnet));
  EXPECT_EQ(snapshot.tip, 3U);
  EXPECT_EQ(snapshot.chain, "main");
  EXPECT_EQ(snapshot.best_block_hash, mainnet.block_hash(3));
  EXPECT_EQ(snapshot.verification_progress, 1.0);
  EXPECT_EQ(snapshot.checked_at, clock.unix_now());

  // The wallet's network and the chain name differ here, which is enough for a refusal.
  EXPECT_THAT(check(mainnet, Testnet), FailsWith("node is on chain 'main', wallet is Testnet"));
  EXPECT_THAT(check(testnet, Mainnet), FailsWith("node is on chain 'test', wallet is Mainnet"));
  // This node calls its chain "test" too; its genesis block is what gives it away as Regtest.
  EXPECT_THAT(check(node, Testnet), FailsWith("node is on chain 'Regtest', wallet is Testnet"));
  // The fake Testnet node's genesis matches no name the check can print, so the message quotes the
  // hash beside the reported name.
  EXPECT_THAT(check(testnet, Regtest), FailsWith("node is on chain 'test (genesis " + testnet.block_hash(0) +
                                                 ")', wallet is Regtest"));
  // Without the genesis comparison the same Regtest node passes for Testnet, since both report
  // "test".
  EXPECT_THAT(check(node, Testnet, false), Succeeds());
}

TEST_F(NodeCheck, LearnsTheUpgradeHeightsOfRegtest) {
  // The node stands at block 8, so the NU2 height of 9 is learned before the chain gets there.
  must(check(test::TestNode({.nu1 = 5, .nu2 = 9, .height = 8}), Regtest));
  EXPECT_EQ(params::nu1_height(Regtest), 5U);
  EXPECT_EQ(params::nu2_height(Regtest), 9U);
  // This node has no NU2, and the 9 learned from the node before must be cleared, not kept.
  must(check(test::TestNode({.nu1 = 200}), Regtest));
  EXPECT_EQ(params::nu1_height(Regtest), 200U);
  EXPECT_EQ(params::nu2_height(Regtest), std::nullopt);
}

TEST_F(NodeCheck, RefusesAnotherUpgradeSchedule) {
  // Hex digits of the branch id compare without regard to case. The next block after 16528 is
  // 16529, where NU1 starts, so the second branch id is the right one.
  EXPECT_THAT(check_testnet(R"("blocks":16528,"consensus":{"nextblock":"02544C42"})"), Succeeds());

  // Activation heights are compared even at block 1, long before they matter. The branch id
  // belongs to the block after the tip: at 16527 the next block is 16528, still under the first
  // branch, so the id of the second is refused. A "0x" prefix is not stripped.
  const std::pair<std::string, std::string> cases[] = {
      {R"("blocks":1,"upgrades":{"02544C42":{"activationheight":16600}})",
       "the node activates NU1 at block 16600, this wallet at block 16529"},
      {R"("blocks":1,"upgrades":{"03544c42":{"activationheight":7}})",
       "the node activates NU2 at block 7, this wallet at block 52063"},
      {R"("blocks":16527,"consensus":{"nextblock":"02544c42"})",
       "node reports next-block branch id 02544c42, expected 01544c42 for block 16528"},
      {R"("blocks":16528,"consensus":{"nextblock":"0x02544c42"})",
       "node reports next-block branch id 0x02544c42, expected 02544c42 for block 16529"}};
  for (const auto& [members, why] : cases)
    EXPECT_THAT(check_testnet(members),
                FailsWith("internal error: " + why + "; update the wallet or the node"));
}

TEST_F(NodeCheck, AsksEachKindOfNodeForItsPeersInItsOwnWay) {
  const std::string peers = R"([{"connection_state":"connected"},{"connection_state":"closing"},{},7])";
  // Three of the four entries count, so the result is not the array's length. The planted answer
  // serves two calls: the own node's below and the custom node's once its health page is busy.
  node.fail("getpeerinfo", RpcResult{peers}, 2);
  EXPECT_EQ(must(check_as(NodeMode::OwnNode)).peers, 3U);
  EXPECT_EQ(node.calls("/health"), 0U);
  EXPECT_EQ(must(check_as(NodeMode::Public)).peers, 8U);
  EXPECT_EQ(must(check_as(NodeMode::Custom)).health.value().synced, true);

  // A busy health page refuses a public node, while a custom node falls back to getpeerinfo.
  node.fail("/health", Http{429}, 2);
  EXPECT_THAT(check_as(NodeMode::Public), FailsWith(StartsWith("node busy")));
  EXPECT_EQ(must(check_as(NodeMode::Custom)).peers, 3U);

  // Other failures to learn the peers leave the count unknown and do not fail the check.
  node.fail("/health", Http{500});
  EXPECT_EQ(must(check_as(NodeMode::Public)).peers, std::nullopt);
  node.fail("getpeerinfo", RpcError{-1, "no"});
  EXPECT_EQ(must(check_as(NodeMode::OwnNode)).peers, std::nullopt);
}

TEST(SendGate, OpensOnlyForAWalletInStepWithAWellConnectedNode) {
  constexpr std::uint64_t NOW = 1000;
  // The snapshot's own peer count and the one inside health are separate, and the rows below set
  // them apart to show which one decides.
  const auto at_tip = [](std::optional<std::uint32_t> peers, std::optional<rpc::NodeHealth> health = {}) {
    return NodeSnapshot{.tip = 100, .peers = peers, .health = health, .checked_at = NOW};
  };
  // Rows name only what departs from an own Testnet node with both heights at 100. An answer 600
  // seconds old still counts and 601 does not; one stamped a second ahead passes too. With heights
  // 101 and 99 both are wrong, and the scan is reported first. Regtest may send with no peers. For
  // the public node a zero in health refuses although the snapshot says 5, and an unknown count is
  // let through.
  const struct {
    std::string refusal;
    std::optional<NodeSnapshot> node;
    NodeMode mode = NodeMode::OwnNode;
    WalletHeights heights = {100, 100};
    Network network = Testnet;
  } cases[] = {
      {"the wallet has not reached the node yet", std::nullopt},
      {"no recent answer from the node", NodeSnapshot{.tip = 100, .checked_at = NOW - 601}},
      {"", NodeSnapshot{.tip = 100, .checked_at = NOW - 600}},
      {"", NodeSnapshot{.tip = 100, .checked_at = NOW + 1}},
      {"the wallet has not scanned any blocks yet (node at 100)", at_tip(1), NodeMode::OwnNode, {}},
      {"the wallet has scanned to block 101 of 100", at_tip(1), NodeMode::OwnNode, {101, 99}},
      {"the transparent balance is from block 99, the node is at 100",
       at_tip(1),
       NodeMode::OwnNode,
       {100, 99}},
      {"your node has no peers, so its tip may be old", at_tip(0)},
      {"", at_tip(0), NodeMode::OwnNode, {100, 100}, Regtest},
      {"the public node is still catching up with the network", at_tip(0, {{.synced = false}}),
       NodeMode::Public},
      {"the public node has no peers, so its tip may be old", at_tip(5, {{.peers = 0}}), NodeMode::Public},
      {"the node has no peers, so its tip may be old", at_tip(0, {{.synced = true}}), NodeMode::Custom},
      {"", at_tip(std::nullopt), NodeMode::Public}};
  for (const auto& [refusal, node, mode, heights, network] : cases) {
    const auto gate = send_gate(network, mode, heights, node, NOW);
    // An open gate reads as the empty string, so a row with an empty refusal demands that sending
    // is allowed.
    EXPECT_EQ(gate ? "" : gate.error().as<error::NotSynced>()->text, refusal);
  }
}

}  // namespace
}  // namespace brimlet::sync
