/*
 * Checks what a sync learns from the node and how that is merged into a wallet that may have
 * changed meanwhile. A pass has three steps: begin takes a copy of the state, run asks the node,
 * and finish merges the outcome and saves it. The tests split the pass to slip in new addresses,
 * rescans or other node settings, or let the node fork, fail or lie. The transparent and the
 * shielded part succeed or fail separately. The last test leaves the wallet out and checks the
 * summary of a node's condition.
 */
#include "platform/codec/hex.h"
#include "tests/wallet/wallet/fixture.h"
#include "wallet/wallet/node_status.h"

namespace brimlet::wallet {
namespace {

using test::TestNode;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Optional;
using testing::SizeIs;
using testing::StartsWith;
namespace fault = test::fault;

class Syncing : public testing::Test {
 protected:
  /// A pass up to its last step. What a test does next happens while the pass is under way.
  sync::SyncOutcome fetch() { return must(wallet.begin_sync()).run(std::nullopt, computer.clock); }

  // Pays the wallet's current address in a block of its own and returns the transaction id. The
  // first call in a test therefore lands in block 6.
  std::string fund_sapling(std::uint64_t zats) {
    return node.fund(must(wallet.sapling_address()).address, zats);
  }
  std::string fund_transparent(std::uint64_t zats) {
    return node.fund(must(wallet.receive_address()).address, zats);
  }

  test::Computer computer;
  TestNode node{{.height = 5}};
  Wallet wallet = computer.wallet(test::ALICE_PHRASE, node);
};

TEST_F(Syncing, AnAddressHandedOutDuringAPassIsNotHandedOutAgain) {
  // The outcome still carries the address counter from before the next line. Merging must keep the
  // higher of the two, or the same address would be given out twice.
  sync::SyncOutcome outcome = fetch();
  const AddressInfo handed_out = must(wallet.new_sapling_address());
  must(wallet.finish_sync(std::move(outcome)));
  EXPECT_EQ(must(wallet.sapling_address()), handed_out);
  EXPECT_TRUE(computer.read(wallet.path()).sapling->next_diversifier == *handed_out.index + 1);
  // Asks for a greater index and not for the next one, because not every Sapling diversifier
  // yields an address.
  EXPECT_GT(must(wallet.new_sapling_address()).index, handed_out.index);
}

TEST_F(Syncing, AForkAtTheSameHeightIsSavedAndAnIdlePassIsNot) {
  must(wallet.sync());
  fund_sapling(100'000);
  must(wallet.sync());
  // As many transactions at the same height: only the block's hash tells the two chains apart.
  node.fork(1, 0);
  fund_sapling(70'000);
  must(wallet.sync());
  const auto notes = computer.read(wallet.path()).sapling->tip->notes;
  ASSERT_THAT(notes, SizeIs(1));
  EXPECT_EQ(notes[0].value, 70'000);

  // Compares the stored text itself, so even a rewrite with a small difference would show.
  const std::string file = test::read_text(wallet.path());
  must(wallet.sync());
  EXPECT_EQ(test::read_text(wallet.path()), file);
}

TEST_F(Syncing, WhatCouldNotBeSavedIsSavedByAPassThatLearnsNothing) {
  fund_sapling(20'000);
  {
    const test::FailingSaves failing(wallet);
    EXPECT_FALSE(wallet.new_sapling_address());
    EXPECT_THAT(wallet.sync(), FailsWith(StartsWith("I/O error")));
    // The second pass finds nothing new on the chain but must still try to save what the first one
    // could not.
    EXPECT_THAT(wallet.sync(), FailsWith(StartsWith("I/O error")));
  }
  // Again there is nothing to learn. The pass saves because the wallet remembers that its file is
  // out of date.
  must(wallet.sync());
  EXPECT_EQ(computer.read(wallet.path()), wallet.data());
}

TEST_F(Syncing, ATransactionThatAForkMovedWhileTheWalletWasAwayGetsItsNewHeight) {
  fund_transparent(1'000);
  must(wallet.sync());
  // Takes back block 6 and adds blocks 6 and 7 without the transaction, which waits in the
  // mempool. It is mined in the next block, 8.
  node.fork(1, 2, test::Orphans::BackToMempool);
  node.mine(30);
  must(wallet.sync());
  EXPECT_EQ(wallet.local_history(1).at(0).height, 8);

  // Once the new height is known, an idle pass must not ask for the transaction again.
  node.clear_requests();
  must(wallet.sync());
  EXPECT_EQ(node.calls("getrawtransaction"), 0);
}

TEST_F(Syncing, APassCarriesOnlyWhatAForkCanTakeBackAndTheWalletKeepsTheRest) {
  const std::string settled = fund_sapling(10'000);
  node.mine(30);
  must(wallet.sync());
  const std::string forked = fund_sapling(20'000);
  must(wallet.sync());
  // The note in block 6 lies 31 blocks below the tip and stays out of the job; the one in block 37
  // could still be forked away and goes along.
  const sync::SyncJob job = must(wallet.begin_sync());
  EXPECT_FALSE(job.sapling->txs.contains(settled));
  EXPECT_TRUE(job.sapling->txs.contains(forked));
  EXPECT_THAT(job.sapling->note_blocks, SizeIs(1));

  node.fork(1, 0);
  const std::string kept = fund_sapling(30'000);
  must(wallet.sync());
  const sapling::SaplingState& state = *wallet.data().sapling;
  // The settled record was not in the pass, so finishing has to merge into the stored state.
  // Replacing it would lose the 10'000 that make up the 40'000 with the 30'000 below.
  EXPECT_TRUE(state.txs.contains(settled));
  EXPECT_FALSE(state.txs.contains(forked));
  EXPECT_TRUE(state.txs.contains(kept));
  EXPECT_THAT(state.note_blocks, SizeIs(2));
  EXPECT_EQ(computer.read(wallet.path()).sapling, state);
  EXPECT_EQ(wallet.local_balance().sapling, 40'000);
}

TEST_F(Syncing, ARescanDuringAPassDiscardsOnlyItsShieldedPart) {
  fund_transparent(1'000);
  fund_sapling(20'000);
  sync::SyncOutcome outcome = fetch();
  EXPECT_EQ(must(wallet.reset_scan(4)), 4);
  // A rescan from block 4 counts as having scanned up to block 3.
  EXPECT_EQ(wallet.scan_progress()->scanned, 3);

  // The outcome continues from a scan that no longer exists, so its notes are dropped, while the
  // coin it found is still good. The next pass finds the note and brings the total to 21'000.
  EXPECT_EQ(must(wallet.finish_sync(std::move(outcome))), (SyncReport{.node_tip = 7, .coins = 1}));
  EXPECT_EQ(wallet.local_balance().total, 1'000);
  EXPECT_EQ(must(wallet.sync()), (SyncReport{.scanned = 7, .node_tip = 7, .coins = 1, .caught_up = true}));
  EXPECT_EQ(wallet.local_balance().total, 21'000);
}

TEST_F(Syncing, AnIdlePassAsksForTransparentCoinsOnlyOnceTheChainOrTheAddressesHaveChanged) {
  const std::string address = must(wallet.receive_address()).address;
  node.fund(address, 1'000);
  // Runs one full pass and counts its requests for coins. The counter is cleared first, so the
  // result is about this pass alone.
  const auto coins_asked = [&] {
    node.clear_requests();
    must(wallet.sync());
    return node.calls("getaddressutxos");
  };
  EXPECT_EQ(coins_asked(), 1);
  EXPECT_EQ(coins_asked(), 0);

  // As many blocks: only the hash of the tip tells the new chain.
  node.fork(1, 0);
  node.fund(address, 2'000);
  EXPECT_EQ(coins_asked(), 1);
  EXPECT_EQ(wallet.local_balance().transparent, 2'000);

  node.fund(test::foreign_address(), 500);
  // The stranger's coin changes the tip, which is reason enough to ask. After the import the tip
  // is the same but there is one more address, so the wallet asks again.
  EXPECT_EQ(coins_asked(), 1);
  must(wallet.import_wif(test::FOREIGN_WIF, {}));
  EXPECT_EQ(coins_asked(), 1);
  EXPECT_EQ(wallet.local_balance().transparent, 2'500);
  EXPECT_EQ(coins_asked(), 0);

  // A fetch that failed leaves nothing to go by, even at the same block.
  node.mine();
  node.fail("getaddressutxos", fault::RpcError{-1, "no index"});
  EXPECT_THAT(wallet.sync(), FailsWith("node RPC error -1: no index"));
  EXPECT_EQ(coins_asked(), 1);
  EXPECT_EQ(coins_asked(), 0);

  // So does a node that named one block as its tip when the pass began, and another when the scan asked.
  node.mine();
  sync::SyncOutcome outcome = fetch();
  sapling::ScanPoint scanned = *outcome.sapling->tip;
  scanned.block_hash = node.block_hash(node.height() - 1);
  // The state is shared between copies, so it is changed through edit. The tip now names the block
  // below the one that the pass began with.
  outcome.sapling.edit().tip = std::move(scanned);
  must(wallet.finish_sync(std::move(outcome)));
  EXPECT_EQ(coins_asked(), 1);

  // Another node may know other coins, so its first pass asks even at a known tip.
  must(wallet.set_rpc_config(node.rpc_config(rpc::NodeMode::Custom)));
  EXPECT_EQ(coins_asked(), 1);
}

TEST_F(Syncing, OtherNodeSettingsVoidThePassAndTheCheckOfTheNode) {
  must(wallet.sync());
  must(wallet.set_rpc_config(node.rpc_config()));
  // Setting the same configuration again is no change, and the node already checked stays
  // accepted.
  EXPECT_FALSE(must(wallet.begin_sync()).check_genesis);
  EXPECT_FALSE(wallet.set_rpc_config({.url = "http://example.invalid"}));

  sync::SyncOutcome outcome = fetch();
  // Changed while a pass is under way: its outcome comes from the former node and must not be
  // merged.
  must(wallet.set_rpc_config(node.rpc_config(rpc::NodeMode::Custom)));
  EXPECT_THAT(wallet.finish_sync(std::move(outcome)),
              FailsWith("internal error: the node settings changed during the sync; sync again"));
  EXPECT_FALSE(wallet.node_snapshot());
  EXPECT_TRUE(must(wallet.begin_sync()).check_genesis);
}

TEST_F(Syncing, FindsAddressesThatAnotherCopyUsedAcrossGapsOfUpToTwenty) {
  // Each address gets its own index as its amount, so the sum tells which were found. From 20 the
  // search reaches 40, and from there 60; 61 is one too far and is missing from the total of 60.
  for (const std::uint32_t index : {20, 40, 61}) {
    const auto secret = must(keys::derive_secret(Network::Regtest,
                                                 must(keys::SeedPhrase::parse(test::ALICE_PHRASE)).to_seed(),
                                                 keys::Scope::External, index));
    node.fund(keys::address_of(Network::Regtest, secret), index);
  }
  EXPECT_EQ(must(wallet.sync()).new_addresses, 40);
  EXPECT_EQ(wallet.local_balance().transparent, 20 + 40);
}

TEST_F(Syncing, KeepsOnlyCoinsThatItsKeysCanSpend) {
  const std::string txid = fund_transparent(1'000);
  sync::SyncOutcome outcome = fetch();
  auto& utxos = outcome.transparent.value()->utxos;
  // Makes five equal coins, of which the first stays intact. The value is copied first, so that it
  // does not refer into the vector that is being resized.
  utxos.resize(5, rpc::NodeUtxo(utxos.at(0)));
  utxos[1].address = test::foreign_address();
  // The first six digits are the opcodes and the length in front of the key hash. Zeroing the next
  // eight changes the hash, so the script no longer fits the address.
  utxos[2].script.replace(6, 8, "00000000");
  // A coin above the tip cannot have been mined yet.
  utxos[3].height = node.height() + 1;
  utxos[4].txid = std::string(64, 'f');  // Without a record it may be a mined coin.

  EXPECT_EQ(must(wallet.finish_sync(std::move(outcome))).coins, 2);
  EXPECT_EQ(wallet.local_balance(),
            (Balance{.transparent = 1'000, .immature_mined = 1'000, .total = 2'000, .height = 6}));

  // The fork takes back the funding block without returning its transaction, so both the coins and
  // the history entry must go.
  node.fork(1, 2);
  EXPECT_EQ(must(wallet.sync()).coins, 0);
  EXPECT_THAT(wallet.local_history(10), IsEmpty());
}

TEST_F(Syncing, TakesNoTransparentDataFromANodeFarBehind) {
  WalletData data = wallet.data();
  // Block 26 is 21 above the node at block 5, one more than is tolerated. With one more block
  // mined the distance is 20 and the pass goes through.
  data.transparent.height = 26;
  wallet = computer.wallet(data);
  EXPECT_THAT(
      wallet.sync(),
      FailsWith(
          "not ready to send: the node is at block 5, more than 20 blocks behind this wallet (block 26)"));
  EXPECT_EQ(wallet.data().transparent.height, 26);
  node.mine();
  EXPECT_THAT(wallet.sync(), Succeeds());
}

TEST_F(Syncing, KeepsThePartOfAPassThatWorked) {
  fund_transparent(1'000);
  fund_sapling(20'000);
  node.fail("getaddressutxos", fault::RpcError{-1, "no index"});
  EXPECT_THAT(wallet.sync(), FailsWith("node RPC error -1: no index"));
  // Read from the file: the shielded part was saved although the pass as a whole reported an
  // error.
  EXPECT_THAT(computer.read(wallet.path()).sapling->tip->notes, SizeIs(1));

  // A new block is needed here, or the scan would have nothing to fetch and could not fail.
  node.mine();
  node.fail("getblock", fault::RpcError{-1, "no block"}, TestNode::ALWAYS);
  EXPECT_THAT(wallet.sync(), FailsWith(HasSubstr("no block")));
  EXPECT_THAT(computer.read(wallet.path()).transparent.utxos, SizeIs(1));
}

TEST_F(Syncing, GivesUpWhenPassesGetNowhere) {
  // The node keeps answering with a block that does not follow the last one.
  node.fail("getblock", fault::RpcResult{'"' + platform::to_hex(node.raw_block(3)) + '"'}, TestNode::ALWAYS);
  EXPECT_THAT(wallet.sync(),
              FailsWith("internal error: sync made no progress (scanned Some(0), node 5); try again"));
  // The pass is repeated a limited number of times, with four requests for coins, instead of going
  // on for as long as the node sends the wrong block.
  EXPECT_EQ(node.calls("getaddressutxos"), 4);
}

TEST(NodeTest, FoldsEveryOutcomeIntoTheStatus) {
  test::FakeClock clock;
  TestNode node({.network = Network::Testnet, .height = 3});
  const auto status = [&](rpc::NodeMode mode, Network network = Network::Testnet) {
    return node_status(node.rpc_config(mode), network, clock);
  };

  for (const rpc::NodeMode mode : {rpc::NodeMode::OwnNode, rpc::NodeMode::Custom}) {
    node.set_peers(0);
    // A node that answers but has no peers is not ready, since it cannot hear of new blocks.
    EXPECT_FALSE(status(mode).ready);
    node.set_peers(2);
    const NodeStatus good = status(mode);
    EXPECT_TRUE(good.reached && good.chain_ok && good.ready && !good.error);
    EXPECT_EQ(good.tip, 3);
  }

  const NodeStatus other = status(rpc::NodeMode::OwnNode, Network::Mainnet);
  // Being on another chain is a finding and not an error: the node was reached and its chain is
  // reported.
  EXPECT_TRUE(other.reached && !other.chain_ok && !other.error && other.chain);

  node.fail(TestNode::ANY, fault::Http{429}, TestNode::ALWAYS);
  const NodeStatus busy = status(rpc::NodeMode::Custom);
  EXPECT_TRUE(busy.busy && !busy.reached);

  node.stop();
  const NodeStatus down = status(rpc::NodeMode::OwnNode);
  // The answer 429 is still set up for the node, but once it is stopped nothing answers, so it
  // must count as down and not as busy.
  EXPECT_FALSE(down.reached || down.busy);
  EXPECT_THAT(down.error, Optional(StartsWith("node unreachable")));
}

}  // namespace
}  // namespace brimlet::wallet
