/*
 * Drives the RPC client against a scripted Regtest node and checks both what it returns and what
 * it sent. A test queues answers or faults on `node`, makes a client through the fixture, calls
 * it, and then reads the requests that the node recorded. That log is shared state:
 * `request_sizes()` empties it, so a check through `node.requests()` has to come first.
 */
#include <nlohmann/json.hpp>

#include "tests/wallet/rpc/node_fixture.h"

namespace brimlet::rpc {
namespace {

using namespace test::fault;
using test::TestNode;
using testing::Each;
using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;
using testing::StartsWith;

using Client = test::NodeFixture;

std::vector<Call> hash_calls(std::uint32_t count) {
  std::vector<Call> calls;
  for (std::uint32_t height = 0; height < count; ++height)
    calls.emplace_back("getblockhash", Json::array({height}));
  return calls;
}

TEST_F(Client, CleansEveryTextOfAResult) {
  const std::string long_text(100, 'a');
  // Within values the tab becomes a space, the pair of U+0085 and U+009F leaves one space, and
  // U+007F vanishes. The line break in the key stays, and the text of 100 letters is not
  // shortened.
  answer("any", R"({"k\n":["a\tb",{"c":"é\u0085\u009f"},"\u007f)" + long_text + R"(",1]})");
  EXPECT_EQ(must(client().call("any", Json::array())).dump(),
            R"({"k\n":["a b",{"c":"é "},")" + long_text + R"(",1]})");

  for (const char* without_result : {R"({"error":null})", "5"}) {
    node.fail("any", Http{200, without_result});
    EXPECT_TRUE(must(client().call("any", Json::array())).is_null());
  }
}

TEST_F(Client, SendsBatchesOfFifty) {
  // Blocks 0 to 118 exist, so of the heights 0 to 119 the last has no block. Its error stays in
  // its own slot and the batch still succeeds.
  node.mine(118);
  const auto results = must(client().batch(hash_calls(120)));
  EXPECT_THAT(request_sizes(), ElementsAre(50, 50, 20));
  ASSERT_EQ(results.size(), 120U);
  for (std::uint32_t height = 0; height <= 118; ++height)
    EXPECT_EQ(as_text(must(results[height])), node.block_hash(height));
  EXPECT_THAT(results[119], FailsWith(StartsWith("node RPC error -8")));

  // One call is left over after the first fifty. It goes out as a plain object and not as an array
  // of one, with its id counted on from the first request.
  must(client().batch(hash_calls(51)));
  EXPECT_THAT(node.requests().at(1).body, StartsWith(R"({"id":51,)"));

  node.fail(TestNode::BATCH, Http{502}, 1, 1);
  EXPECT_THAT(client().batch(hash_calls(120)), FailsWith(StartsWith("node unreachable")));
}

TEST_F(Client, MatchesTheRepliesOfABatchByTheirIds) {
  // The replies come in reverse, and the id "2" is a string, which does not match the number 2.
  // Thus the second call alone fails.
  node.fail(TestNode::BATCH,
            Http{200, R"([{"id":3,"result":"c"},{"id":"2","result":"b"},{"id":1,"result":"a"}])"});
  const auto results = must(client().batch(hash_calls(3)));
  EXPECT_EQ(as_text(must(results.at(0))), "a");
  EXPECT_THAT(results.at(1), FailsWith("internal error: batch answer without a matching id"));
  EXPECT_EQ(as_text(must(results.at(2))), "c");
}

TEST_F(Client, FallsBackToSingleCallsForGood) {
  node.mine(2);
  // Three ways to turn a batch down: HTTP 413, HTTP 400 with an RPC error, and an array whose
  // replies have no ids. There is a new client for each, since a client remembers that it fell
  // back.
  for (const Http& refusal : {Http{413}, Http{400, R"({"error":{"code":-32600}})"}, Http{200, "[{},{}]"}}) {
    const Rpc rpc = client();
    node.fail(TestNode::BATCH, refusal);
    EXPECT_THAT(must(rpc.batch(hash_calls(3))), Each(Succeeds()));
    EXPECT_THAT(must(rpc.batch(hash_calls(2))), Each(Succeeds()));
    // The refused batch of 3, its 3 single calls, then 2 single calls for the second batch, which
    // is not tried as a batch again.
    EXPECT_THAT(request_sizes(), ElementsAre(3, 1, 1, 1, 1, 1));
  }
}

TEST_F(Client, ReadsHealthUnderAnyOfItsNames) {
  const auto health = [&](NodeMode mode, const Http& page) {
    node.fail("/health", page);
    return client(mode).health();
  };
  // The height of -1 is passed over for `blocks`, `connections` gives the peers, and a `synced`
  // that is no boolean leaves no trace in the result.
  EXPECT_EQ(
      must(health(NodeMode::Public,
                  {200, R"({"height":-1,"blocks":10,"connections":3,"synced":"yes","network_height":12})"})),
      (NodeHealth{.height = 10, .peers = 3, .network_height = 12}));
  EXPECT_EQ(must(health(NodeMode::Public, {200, "[]"})), NodeHealth{});
  EXPECT_EQ(must(health(NodeMode::Public, {404})), std::nullopt);
  EXPECT_EQ(must(health(NodeMode::Custom, {500})), std::nullopt);
  EXPECT_THAT(health(NodeMode::Public, {502}), FailsWith(EndsWith("/public: /health HTTP 502")));
  EXPECT_THAT(health(NodeMode::Public, {429}), FailsWith(StartsWith("node busy: ")));
  EXPECT_THAT(health(NodeMode::Public, {200, "fine"}),
              FailsWith(StartsWith("node unreachable: bad /health answer: ")));
  EXPECT_THAT(clock.sleeps(), IsEmpty());
}

TEST_F(Client, AsksAboutTwoHundredAddressesAtATime) {
  // 401 addresses make requests of 200, 200 and 1. The ids are joined in the order first seen,
  // without repeats: b, a, then c.
  const std::vector<std::string> addresses(401, "t");
  for (const char* txids : {R"(["b","a"])", R"(["a","c"])", R"(["b"])"}) answer("getaddresstxids", txids);
  EXPECT_THAT(must(client().address_txids(addresses, 1, 9)), ElementsAre("b", "a", "c"));
  EXPECT_EQ(node.requests().at(2).calls.at(0).params, R"([{"addresses":["t"],"end":9,"start":1}])");
  EXPECT_EQ(request_sizes().size(), 3U);

  EXPECT_THAT(must(client().address_utxos({})), IsEmpty());
  EXPECT_THAT(request_sizes(), IsEmpty());
}

TEST_F(Client, ChecksTheShapeOfEveryCoin) {
  const auto coins = [&](const std::string& entries) {
    answer("getaddressutxos", "[" + entries + "]");
    return client().address_utxos(std::vector<std::string>{"t"});
  };
  const auto object = [](const std::string& rest) {
    return R"({"address":"t","txid":"id","satoshis":5000000000,"height":7,)" + rest + "}";
  };
  const NodeUtxo coin{"t", "id", 1, "76", 5'000'000'000, 7};
  EXPECT_THAT(must(coins(object(R"("outputIndex":1,"script":"76","extra":0)") +
                         R"(,["t","id",1,"76",5000000000,7])")),
              ElementsAre(coin, coin));

  // 4294967296 is 2^32, one more than 32 bits hold, and 1.0 is refused although it is whole. An
  // entry written as an array needs its six values.
  const std::pair<std::string, std::string> cases[] = {
      {object(R"("outputIndex":1)"), "missing field `script`"},
      {object(R"("outputIndex":1,"script":"76","txid":"id")"), "duplicate field `txid`"},
      {object(R"("outputIndex":4294967296,"script":"76")"), "`outputIndex`"},
      {object(R"("outputIndex":-1,"script":"76")"), "`outputIndex`"},
      {object(R"("outputIndex":1.0,"script":"76")"), "`outputIndex`"},
      {R"(["t","id",1,"76",5])", "invalid length 5"},
      {"null", "invalid type"}};
  for (const auto& [entry, why] : cases)
    EXPECT_THAT(coins(entry), FailsWith(StartsWith("internal error: getaddressutxos: " + why)));
}

TEST_F(Client, RefusesResultsOfAnotherShape) {
  const Rpc rpc = client();
  node.fail(TestNode::ANY, RpcResult{R"({"blocks":-1})"}, 4);
  EXPECT_THAT(rpc.block_hash(0), FailsWith("internal error: bad getblockhash"));
  EXPECT_THAT(rpc.block_count(), FailsWith("internal error: getblockchaininfo without blocks"));
  EXPECT_THAT(rpc.raw_mempool(), FailsWith(StartsWith("internal error: getrawmempool: ")));
  EXPECT_THAT(rpc.send_raw_transaction("00", "id"), FailsWith("internal error: bad sendrawtransaction"));
}

TEST_F(Client, ABroadcastThatTheMempoolHoldsAlreadyIsDone) {
  // Both errors have code -27, so it is the message that decides. The first counts as sent, and
  // the caller's own id is returned since the node gave none.
  node.fail("sendrawtransaction", RpcError{-27, "transaction already exists in mempool"});
  node.fail("sendrawtransaction", RpcError{-27, "already in mempool"});
  EXPECT_EQ(must(client().send_raw_transaction("00", "id")), "id");
  EXPECT_THAT(client().send_raw_transaction("00", "id"), FailsWith("node RPC error -27: already in mempool"));
}

}  // namespace
}  // namespace brimlet::rpc
