/*
 * Drives a `TestNode` through a plain HTTP client, so that login, faults, restarts and chain
 * queries are checked as a wallet would meet them. Each test gets a fresh node and client from the
 * fixture, whose helpers post a call and reduce the answer to a result or a status. The tests
 * change the node directly and then look at the effect over HTTP.
 */
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "platform/codec/hex.h"
#include "tests/node/chain.h"
#include "tests/node/test_node.h"
#include "tests/support/pool_account.h"
#include "tests/support/results.h"
#include "tests/support/sandbox.h"
#include "wallet/orchard_pool/address.h"
#include "wallet/sapling/address.h"
#include "zcash/block.h"

namespace test {
namespace {

using brimlet::Network;
using nlohmann::json;
using zcash::Orchard;
using zcash::Sapling;

class NodeServer : public testing::Test {
 protected:
  static json request(const std::string& method, const json& params = json::array()) {
    return {{"id", 1}, {"method", method}, {"params", params}};
  }

  httplib::Result post(const json& body, const std::string& path = "/public") {
    return client.Post(path, body.dump(), "application/json");
  }

  // For calls that must succeed: a missing answer, or a reply with an error in place of "result",
  // throws.
  json result(const std::string& method, const json& params) {
    return json::parse(post(request(method, params)).value().body).at("result");
  }

  /// The status, or 0 without a whole answer.
  int status(const std::string& path = "/public") {
    const auto answer = post(request("getrawmempool"), path);
    return answer ? answer->status : 0;
  }

  // Block 1 comes before NU1 and block 2 is the first under it. The node is declared before the
  // client, which needs its URL.
  TestNode node{{.nu1 = 2}};
  httplib::Client client{node.url()};
};

TEST_F(NodeServer, AsksForTheCurrentCookie) {
  EXPECT_EQ(status("/"), 401);
  const std::string cookie = read_text(node.cookie_path());
  client.set_basic_auth(cookie.substr(0, cookie.find(':')), cookie.substr(cookie.find(':') + 1));
  EXPECT_EQ(status("/"), 200);
  node.renew_cookie();
  EXPECT_EQ(status("/"), 401);
}

TEST_F(NodeServer, FaultsTakeTheirTurnsAndAStoppedNodeComesBack) {
  node.fail("getblock", fault::Http{413});
  // One use passes, two get 429, the hang-up behind them gives 0, and then the queue is empty:
  // 200, 429, 429, 0, 200. The "getblock" rule is not touched by these calls.
  node.fail("getrawmempool", fault::Http{429}, 2, 1);
  node.fail("getrawmempool", fault::HangUp{});
  for (const int expected : {200, 429, 429, 0, 200}) EXPECT_EQ(status(), expected);
  // The call that was hung up on counts as well, since requests are logged before their faults.
  EXPECT_EQ(node.calls("getrawmempool"), 5);

  // `json(3, ...)` is a batch of three equal calls. The rule counts calls, so it skips the first,
  // meets the second and is used up before the third.
  node.fail("getblockhash", fault::RpcError{-1, "no"}, 1, 1);
  const json replies = json::parse(post(json(3, request("getblockhash", {0}))).value().body);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(replies.at(i).contains("error"), i == 1);

  node.fail(TestNode::ANY, fault::Silence{});
  client.set_read_timeout(std::chrono::milliseconds(50));
  EXPECT_EQ(status(), 0);
  client.set_read_timeout(std::chrono::seconds(30));
  // The client has timed out, but a worker is still held by the silence; stopping has to wake it
  // to return at all.
  node.stop();
  EXPECT_EQ(post(request("getrawmempool")).error(), httplib::Error::Connection);
  node.clear_faults();
  node.start();
  EXPECT_EQ(status(), 200);
}

TEST_F(NodeServer, ServesTheChainThatItWasToldToMake) {
  const PoolAccount<Orchard> orchard(1);
  const std::string unified = must(brimlet::orchard_pool::encode_unified(Network::Regtest, orchard.address(),
                                                                         PoolAccount<Sapling>(1).address()));
  const std::string transparent =
      *brimlet::sapling::script_address(Network::Regtest, zcash::p2pkh_script({}));
  // Mined in block 1, where the unified address is still paid in Sapling.
  EXPECT_TRUE(node.transaction(node.fund(unified, 5))->sapling);
  // This payment stays in the mempool until `fund` mines, so block 2 holds both it and the coin.
  // The next block is now under NU1, hence Orchard.
  node.pay(unified, 6, "hello");
  const std::string coin = node.fund(transparent, 7);

  const auto raw = platform::from_hex(result("getblock", {"2", 0}).get<std::string>());
  const zcash::Block block = must(zcash::parse_block(raw.value(), node::COIN_BRANCHES));
  EXPECT_EQ(result("getblockhash", {2}), platform::to_reversed_hex(block.hash));
  EXPECT_EQ(platform::to_reversed_hex(block.previous_hash), node.block_hash(1));
  const auto* action = block.transactions.at(1).orchard.value().actions.data();
  const auto found = orchard.received({action, 1}).at(0);
  EXPECT_EQ(found.note.value, 6);
  EXPECT_EQ(found.memo, (zcash::MemoBytes{'h', 'e', 'l', 'l', 'o'}));

  const json query = {{{"addresses", {transparent}}, {"start", 1}, {"end", 2}}};
  const json::json_pointer orchard_root("/orchard/commitments/finalRoot");
  EXPECT_EQ(result("getaddresstxids", query), json{coin});
  EXPECT_EQ(result("getaddressutxos", query).at(0).at("satoshis"), 7);
  EXPECT_EQ(result("getrawtransaction", {coin, 1}).at("height"), 2);
  // The expected root comes from a tree with this single commitment, so the Sapling payment must
  // not have reached the Orchard tree.
  EXPECT_EQ(result("z_gettreestate", {"2"}).at(orchard_root),
            platform::to_hex(zcash::CommitmentTree<Orchard>{action->commitment}.root()));

  // Block 2 gives way to an empty one and its transactions are lost. The coin and the Orchard root
  // vanish, while the Sapling note of block 1 stays.
  node.fork(1, 1);
  EXPECT_NE(node.block_hash(2), platform::to_reversed_hex(block.hash));
  EXPECT_EQ(result("getaddresstxids", query), json::array());
  EXPECT_EQ(result("getaddressutxos", query), json::array());
  EXPECT_FALSE(result("z_gettreestate", {"2"}).contains(orchard_root));
  EXPECT_EQ(node.tree<Sapling>().size(), 1);
}

}  // namespace
}  // namespace test
