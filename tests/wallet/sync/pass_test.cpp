/*
 * Runs whole sync passes against a fake node: a SyncJob goes in, run drives it under an optional
 * time budget and a stop token, and a SyncOutcome comes back with the node snapshot, the
 * transparent fetch, the shielded scan and the mempool. Tests change the fixture's job or plant a
 * fault in the node, then read the outcome or the requests the node recorded. The stages fail
 * separately: a refused node ends the pass, but a failed transparent fetch does not stop the scan.
 */
#include "wallet/sync/pass.h"

#include <future>
#include <nlohmann/json.hpp>

#include "platform/codec/hex.h"
#include "tests/wallet/rpc/node_fixture.h"
#include "tests/wallet/sapling/account.h"
#include "wallet/keys/transparent.h"
#include "wallet/sync/transparent.h"

namespace brimlet::sync {
namespace {

using namespace test::fault;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;
using testing::StartsWith;

// Different numbers give different addresses: 1 is the wallet's own, 2 a stranger's, and 10 to 15
// serve as look-ahead addresses.
std::string transparent_address(std::uint8_t number) {
  return keys::encode_p2pkh(Network::Regtest, {number});
}

class SyncPass : public test::NodeFixture {
 protected:
  // Forgets earlier requests, so call counts afterwards belong to this pass alone, and runs a copy
  // so that the job can be changed and run again.
  SyncOutcome run(std::optional<platform::Duration> budget = {}) {
    node.clear_requests();
    return SyncJob(job).run(budget, clock, stop.get_token());
  }

  // Only for a pass that reaches the transparent stage; a skipped or failed stage ends the test
  // here.
  TransparentFetch fetch() { return must(run().transparent.value()); }

  // Looks inside batches too and keeps the order in which the calls arrived; the parameters stay
  // raw JSON text.
  std::vector<std::string> params_of(const std::string& method) const {
    std::vector<std::string> params;
    for (const test::Request& request : node.requests())
      for (const auto& call : request.calls)
        if (call.method == method) params.push_back(call.params);
    return params;
  }

  const test::Account account{1};
  const std::string own = transparent_address(1);
  // Takes its values from the node, the account and the address, so it must be declared after
  // them.
  SyncJob job{.rpc = node.rpc_config(),
              .network = Network::Regtest,
              .addresses = {own},
              .keys = account.keys,
              .scan_progress = std::make_shared<sapling::ScanProgress>(),
              .scan_epoch = 7};
};

TEST_F(SyncPass, BringsCoinsHistoryAndNotes) {
  // Paid to a stranger, this must not show up in the fetch. Every fund call here mines a block: 1
  // for the stranger, 2 for the own coin, 3 for the Orchard note.
  node.fund(transparent_address(2), 1);
  const std::string txid = node.fund(own, 5'000);
  node.fund(account.address_text<zcash::Orchard>(), 6'000);

  const SyncOutcome outcome = run();
  EXPECT_EQ(must(outcome.node).tip, 3U);
  const TransparentFetch fetched = must(outcome.transparent.value());
  EXPECT_EQ(fetched.height, 3U);
  EXPECT_THAT(fetched.txids, ElementsAre(txid));
  EXPECT_EQ(fetched.utxos.at(0).satoshis, 5'000U);
  EXPECT_EQ(fetched.infos.at(0).height, 2U);
  EXPECT_THAT(fetched.infos.at(0).outputs, ElementsAre(Pair(5'000, own)));
  EXPECT_TRUE(must(outcome.scan.value()).reached_tip);
  EXPECT_EQ(outcome.sapling->tip->orchard_notes.at(0).value, 6'000U);
  EXPECT_EQ(outcome.scan_epoch, 7U);
  EXPECT_EQ(outcome.rpc, job.rpc);
  // Nothing is pending in this job, and the outcome then carries no mempool.
  EXPECT_EQ(outcome.mempool, std::nullopt);

  // The coin list still names the transaction, so its id is taken from there.
  answer("getaddresstxids", "[]");
  EXPECT_THAT(fetch().txids, ElementsAre(txid))
      << "the transaction of a coin counts even when it is not listed";
}

TEST_F(SyncPass, EndsAtANodeThatFailsItsCheck) {
  // A birthday other than the default makes it visible that the scan state comes back as it went
  // in.
  job.sapling.edit().birthday = 9;
  job.network = Network::Mainnet;
  const SyncOutcome outcome = run();
  EXPECT_THAT(outcome.node, FailsWith("node is on chain 'test', wallet is Mainnet"));
  EXPECT_FALSE(outcome.transparent || outcome.scan);
  EXPECT_TRUE(outcome.sapling == job.sapling);
  // One request with a single call: nothing more is asked once the chain name is wrong.
  EXPECT_THAT(request_sizes(), ElementsAre(1));

  // A URL the RPC client refuses is reported in the same place as a refused node.
  job.rpc.url = "http://192.0.2.1";
  EXPECT_THAT(run().node, FailsWith(StartsWith("RPC URL must be a loopback address")));
}

TEST_F(SyncPass, AsksAboutEachLookAheadAddressOnlyWhenOneIsUsed) {
  // Gives chain 0 indices 0 to 2 and chain 1 indices 0 to 2; entry 5, for example, is chain 1,
  // index 2.
  for (std::uint8_t i = 0; i < 6; ++i)
    job.discovery.push_back({static_cast<std::uint8_t>(i / 3), i % 3U, transparent_address(10 + i)});
  EXPECT_THAT(fetch().used, IsEmpty());
  // One call for the wallet's own address and one for the six look-ahead addresses together.
  EXPECT_EQ(node.calls("getaddresstxids"), 2U);

  node.fund(job.discovery[5].address, 1);
  node.fund(job.discovery[1].address, 1);
  // Follows the order of the discovery list, not of the payments, which came the other way round.
  EXPECT_THAT(fetch().used, ElementsAre(Pair(0, 1), Pair(1, 2)));
}

TEST_F(SyncPass, FetchesAKnownTransactionUntilItIsBuried) {
  const std::string txid = node.fund(own, 1);
  job.known = KnownTxs{{txid, 1}};
  // Mined at height 1, the transaction has 20 blocks above it at 21 and is still fetched. One more
  // block ends that.
  node.mine_to_height(21);
  EXPECT_EQ(fetch().infos.size(), 1U);
  node.mine();
  EXPECT_EQ(fetch().infos.size(), 0U);
  // Known without a height, it cannot count as buried, whatever the tip.
  job.known = KnownTxs{{txid, std::nullopt}};
  EXPECT_EQ(fetch().infos.size(), 1U);
}

TEST_F(SyncPass, FetchesAHistoryLongerThanOneRequestInTheOrderOfItsIds) {
  // The set both sorts the ids and makes sure they differ; two more than a batch holds forces a
  // second request.
  std::set<std::string> paid;
  while (paid.size() < rpc::MAX_BATCH_CALLS + 2) paid.insert(node.pay(own, 1));
  node.mine();
  std::vector<std::string> fetched;
  for (const sapling::TxInfo& info : fetch().infos) fetched.push_back(info.txid);
  EXPECT_THAT(fetched, testing::ElementsAreArray(paid));
}

TEST_F(SyncPass, ScansOnWhenTheTransparentStageFails) {
  const std::string txid = node.fund(own, 1);
  const std::string of_tx = "internal error: transaction " + txid + ": internal error: ";
  // A node error passes through as it is, while faults in the answer name the transaction. "0g" is
  // not hex and counts as no hex at all; "0500" is, but ends before a transaction does.
  const std::pair<test::Fault, std::string> cases[] = {
      {RpcError{-5, "gone"}, "node RPC error -5: gone"},
      {RpcResult{R"({"hex":"0g"})"}, of_tx + "getrawtransaction without hex"},
      {RpcResult{R"({"hex":"0500"})"}, of_tx + "tx parse: failed to fill whole buffer"}};
  for (const auto& [fault, message] : cases) {
    node.fail("getrawtransaction", fault);
    const SyncOutcome outcome = run();
    EXPECT_THAT(outcome.transparent.value(), FailsWith(message));
    EXPECT_TRUE(must(outcome.scan.value()).reached_tip);
  }
}

TEST_F(SyncPass, ReadsTheHeightAndTimeOfAVerboseTransaction) {
  const std::string hex = platform::to_hex(zcash::serialize(*node.transaction(node.pay(own, 1))));
  const auto placed = [&](const std::string& members) {
    const auto verbose = must(platform::json::parse_document(R"({"hex":")" + hex + "\"," + members + "}"));
    const auto info = must(tx_info_from_verbose_view(job.network, verbose, job.keys));
    return std::pair(info.height, info.time);
  };
  // The block's time wins over the general one when both are present.
  EXPECT_THAT(placed(R"("height":5,"blocktime":10,"time":20)"), Pair(5U, 10));
  // Height 0 counts as not mined, and the general time stands in when there is no block time.
  EXPECT_THAT(placed(R"("height":0,"time":20)"), Pair(std::nullopt, 20));
  // A block time that is present but null yields no time, without falling back to 20.
  EXPECT_THAT(placed(R"("height":-1,"blocktime":null,"time":20)"), Pair(std::nullopt, std::nullopt));
}

TEST_F(SyncPass, SendsAgainOnlyWhatDroppedOutAndCanStillBeMined) {
  const std::string mined_coin = node.fund(own, 1);
  const std::string mined_note = node.fund(account.address_text<zcash::Sapling>(), 1);
  const std::string waiting = node.pay(own, 2);
  // The tip is 2, so the next block is 3: an expiry of 3 can still make it and an expiry of 2
  // cannot. An entry without raw hex has nothing to send, the waiting one is in the mempool, and
  // the pass itself finds the two mined ones.
  job.pending = {{"dropped", "01", 3},  {"expired", "02", 2},  {"not kept", "", 9},      {waiting, "03", 9},
                 {mined_coin, "04", 9}, {mined_note, "05", 9}, {"also dropped", "06", 9}};
  EXPECT_THAT(run().mempool.value(), ElementsAre(waiting));
  EXPECT_THAT(params_of("sendrawtransaction"), ElementsAre(R"(["01"])", R"(["06"])"));

  // With no time to scan, the pass cannot tell whether a payment was mined in the blocks it has
  // not seen.
  run(platform::Duration::zero());
  EXPECT_EQ(node.calls("sendrawtransaction"), 0U) << "short of the tip";
  node.fail("getrawmempool", Http{502});
  EXPECT_EQ(run().mempool, std::nullopt);
  EXPECT_EQ(node.calls("sendrawtransaction"), 0U) << "without a mempool";
}

TEST_F(SyncPass, AsksNothingTransparentOnlyAtTheVeryBlockOfTheLastFetch) {
  const std::string coin = node.fund(own, 1);
  const ChainTip tip{node.height(), node.block_hash(node.height())};
  job.transparent_fetched_at = tip;
  // With the transparent stage skipped, the mined flag is what keeps this coin's transaction from
  // going out again.
  job.pending = {{.txid = coin, .raw_hex = "04", .expiry_height = 9, .mined = true}, {"dropped", "01", 9}};
  const SyncOutcome outcome = run();
  EXPECT_FALSE(outcome.transparent.has_value());
  EXPECT_EQ(node.calls("getaddresstxids") + node.calls("getaddressutxos") + node.calls("getrawtransaction"),
            0U);
  EXPECT_TRUE(must(outcome.scan.value()).reached_tip);
  EXPECT_THAT(params_of("sendrawtransaction"), ElementsAre(R"(["01"])"))
      << "what the records show mined is not sent again";

  // Height and hash must both match: first the same height with another block's hash, then the
  // right hash at another height.
  const ChainTip elsewhere[] = {{tip.height, node.block_hash(tip.height - 1)}, {tip.height - 1, tip.hash}};
  for (const ChainTip& fetched_at : elsewhere) {
    job.transparent_fetched_at = fetched_at;
    EXPECT_THAT(fetch().txids, ElementsAre(coin)) << fetched_at.height;
  }
}

TEST_F(SyncPass, AStopEndsItWhileTheNodeIsSilent) {
  node.mine(50);
  // An hour's timeout leaves the stop as the only thing that can end the wait soon.
  job.rpc.timeout_secs = 3600;
  // One method from each stage that can hang: the node check, the transparent fetch and the block
  // scan.
  for (const std::string method : {"getblockchaininfo", "getaddressutxos", "getblock"}) {
    // A stop source that was triggered stays so, and each round needs a fresh one.
    stop = {};
    // run clears them as well, but on the other thread; calls left from the last round could end
    // the wait below before this pass has asked anything.
    node.clear_requests();
    node.fail(method, Silence{});
    auto pass = std::async(std::launch::async, [this] { return run(); });
    while (node.calls(method) == 0) std::this_thread::yield();
    stop.request_stop();
    const SyncOutcome outcome = pass.get();
    // The scan may be absent, failed or cut short, as long as it does not claim the tip.
    EXPECT_FALSE(outcome.scan && *outcome.scan && (*outcome.scan)->reached_tip) << method;
  }
}

}  // namespace
}  // namespace brimlet::sync
