/*
 * Checks how the client carries requests over HTTP: cookie, error texts, time-outs, retries and
 * cancelling. Faults queued on `node` answer the next requests, and then it replies as usual
 * again. Waits mostly go to a fake clock that records them, so a back-off costs no real time and
 * its length can be compared. Whether a call is repeated depends on the node mode, the kind of
 * failure and, for a broadcast, on whether the node may have acted on it.
 */
#include <thread>

#include "tests/support/sandbox.h"
#include "tests/wallet/rpc/node_fixture.h"

namespace brimlet::rpc {
namespace {

using namespace test::fault;
using test::TestNode;
using testing::_;
using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

using Transport = test::NodeFixture;

Http rate_limit(const std::string& retry_after) { return {429, "", {{"Retry-After", retry_after}}}; }

std::vector<std::int64_t> waits(const test::FakeClock& clock) {
  std::vector<std::int64_t> seconds;
  for (const auto sleep : clock.sleeps()) seconds.push_back(sleep / std::chrono::seconds(1));
  return seconds;
}

TEST_F(Transport, SendsNumberedRequestsWithTheTrimmedCookie) {
  // Puts blanks around the node's cookie; the calls below succeed because these are cut off before
  // sending.
  test::write_text(node.cookie_path(), " " + test::read_text(node.cookie_path()) + "\n");
  const Rpc rpc = client();
  EXPECT_EQ(must(rpc.block_count()), 0U);
  EXPECT_EQ(must(rpc.block_hash(0)), node.block_hash(0));

  const auto requests = node.requests();
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[0].body, R"({"id":1,"jsonrpc":"2.0","method":"getblockchaininfo","params":[]})");
  EXPECT_EQ(requests[1].body, R"({"id":2,"jsonrpc":"2.0","method":"getblockhash","params":[0]})");
  EXPECT_EQ(requests[0].headers.at("content-type"), "application/json");
  EXPECT_EQ(requests[0].headers.at("user-agent"), "brimlet-wallet/0.4.2");
}

TEST_F(Transport, ReadsTheCookieAgainOnlyWhenTheNodeRejectsIt) {
  const Rpc rpc = client();
  must(rpc.block_count());
  node.renew_cookie();
  EXPECT_THAT(rpc.block_count(), Succeeds());
  EXPECT_EQ(request_sizes().size(), 3U);

  // Two rejections in a row: the cookie is read again once for a call, and the second 401 is
  // final.
  node.fail(TestNode::ANY, Http{401}, 2);
  EXPECT_THAT(rpc.block_count(), FailsWith("cannot read RPC cookie: node rejected the cookie (401)"));

  const std::string unreadable = "cannot read RPC cookie: " + node.cookie_path().string();
  // The client that holds a cookie goes on without looking at the spoiled file; a new client has
  // to read it.
  test::write_text(node.cookie_path(), "no colon");
  EXPECT_THAT(rpc.block_count(), Succeeds());
  EXPECT_THAT(client().block_count(), FailsWith(unreadable + ": unexpected format"));
  std::filesystem::remove(node.cookie_path());
  EXPECT_THAT(client().block_count(), FailsWith(StartsWith(unreadable + ": No such file")));
}

TEST_F(Transport, ShowsTheCookieToNoOtherNode) {
  RpcConfig config = node.rpc_config();
  config.mode = NodeMode::Custom;
  EXPECT_THAT(must(Rpc::create(config, clock)).block_count(), FailsWith(EndsWith("(401)")));
  EXPECT_FALSE(node.requests().at(0).headers.contains("authorization"));

  const TestNode elsewhere;
  // The redirect is not followed. Its empty body is then read as the answer, which is why the
  // failure is about JSON.
  node.fail(TestNode::ANY, Http{307, "", {{"Location", elsewhere.public_url()}}});
  EXPECT_THAT(client().block_count(), FailsWith(StartsWith("node unreachable: bad JSON from the node: ")));
  EXPECT_THAT(elsewhere.requests(), IsEmpty());
}

TEST_F(Transport, FailsAtOnceWhereAnotherTryWouldNotHelp) {
  const std::string label = "public node " + node.public_url();
  const auto bad_json = StartsWith("node unreachable: bad JSON from the node: ");
  // 200 characters, but 400 bytes. A quoted page is cut after 200 characters, not bytes: these fit
  // whole, and one `x` more is replaced by an ellipsis.
  std::string accents;
  for (int i = 0; i < 200; ++i) accents += "é";

  // The client is one that backs off after other failures, so a single request shows that these
  // end the call. An RPC error in the body counts for more than the HTTP 500 around it. The code
  // 9223372036854775808 is 2^63, too large for a signed 64-bit number, and becomes 0 while its
  // message is kept.
  const std::pair<test::Fault, testing::Matcher<std::string>> cases[] = {
      {Http{200, "<html>"}, bad_json},
      {Http{200, R"({"result":{"blocks":1})"}, bad_json},
      {Http{200, "{\"result\":\"\xff\"}"}, bad_json},
      {Http{200, std::string(10'000, '[') + std::string(10'000, ']')}, bad_json},
      {Http{401}, "cannot read RPC cookie: node rejected the cookie (401)"},
      {Http{413,
            " too\n\x1b"
            "big "},
       "transaction too large for this node: " + label + ": HTTP 413: too big"},
      {Http{404, accents}, "node unreachable: " + label + ": HTTP 404: " + accents},
      {Http{500, accents + "x"}, "node unreachable: " + label + ": HTTP 500: " + accents + "…"},
      {Http{500, R"({"error":{"code":-28,"message":"warming\tup\u0007"}})"},
       "node RPC error -28: warming up"},
      {Http{200, R"({"error":"no","result":1})"}, "node RPC error 0: unknown"},
      {Http{200, R"({"error":{"code":9223372036854775808,"message":"big"}})"}, "node RPC error 0: big"},
      {Endless{}, "node unreachable: " + label + ": the answer exceeds 256 MiB"}};
  for (const auto& [fault, message] : cases) {
    node.fail(TestNode::ANY, fault);
    EXPECT_THAT(client(NodeMode::Public).block_count(), FailsWith(message));
    EXPECT_THAT(request_sizes(), ElementsAre(1));
  }
}

TEST_F(Transport, RefusesAnAnswerThatWouldSwellInMemory) {
  // About 16 MB of text, far below the limit of 256 MiB, so it is the count of values that stops
  // it.
  std::string zeros = "[0";
  for (int i = 0; i < 8'000'000; ++i) zeros += ",0";
  answer("getrawmempool", zeros + "]");
  EXPECT_THAT(client().raw_mempool(), FailsWith(EndsWith("too many values")));
}

TEST_F(Transport, BacksOffAndGivesUpAfterFiveTries) {
  const std::string label = "node at " + node.public_url();
  const std::string rate_limited = "node busy: " + label + " is rate-limiting requests (HTTP 429)";
  const std::string busy = R"({"error":{"message":"busy now"}})";
  const std::string not_busy = R"({"error":{"message":"Busy now"}})";
  const std::vector<std::int64_t> doubling{1, 2, 4, 8};
  // `Retry-After` counts for a 429, and for a 503 whose body says `busy` in lower case; the 503
  // with `Busy` doubles its waits. Where it counts, +7 is read as 7, 120 is cut to 60, and 0
  // repeats at once. What is no whole number of 64 bits, such as 1.5 or 2^64, falls back to
  // doubling.
  const struct {
    test::Fault fault;
    std::vector<std::int64_t> waits;
    std::string start;
  } cases[] = {
      {Http{502, "down"}, doubling, "node unreachable: " + label + ": HTTP 502 down;"},
      {Http{504, busy}, doubling, "node unreachable: " + label + ": HTTP 504 " + busy},
      {Http{503, not_busy, {{"Retry-After", "7"}}}, doubling, "node unreachable: " + label + ": HTTP 503 "},
      {Http{503, busy, {{"Retry-After", "+7"}}}, {7, 7, 7, 7}, "node busy: " + label + ": HTTP 503 " + busy},
      {rate_limit("120"), {60, 60, 60, 60}, rate_limited},
      {rate_limit("0"), {}, rate_limited},
      {rate_limit("1.5"), doubling, rate_limited},
      {rate_limit("18446744073709551616"), doubling, rate_limited},
      {Http{200, "no chunk", {{"Transfer-Encoding", "chunked"}}}, doubling,
       "node unreachable: " + label + ": "},
      {HangUp{}, doubling, "node unreachable: " + label + ": "}};
  for (const auto& [fault, expected_waits, start] : cases) {
    test::FakeClock fresh;
    node.fail(TestNode::ANY, fault, 5);
    EXPECT_THAT(must(Rpc::create(node.rpc_config(NodeMode::Custom), fresh)).block_count(),
                FailsWith(AllOf(StartsWith(start), EndsWith("; gave up after 5 tries"))));
    EXPECT_EQ(waits(fresh), expected_waits) << start;
    // A repeat is the same request to the byte, its id included. This must come before
    // `request_sizes()`, which empties the log.
    EXPECT_EQ(node.requests().at(4).body, node.requests().at(0).body);
    EXPECT_EQ(request_sizes().size(), 5U);
  }

  node.fail(TestNode::ANY, Http{502}, 4);
  EXPECT_THAT(client(NodeMode::Custom).block_count(), Succeeds());
}

TEST_F(Transport, NeverRetriesTheUsersOwnNodeAndGivesItASecondAtLeast) {
  node.fail(TestNode::ANY, Http{502, "down"});
  EXPECT_THAT(client().block_count(),
              FailsWith("node unreachable: your node at " + node.url() + ": HTTP 502 down"));

  RpcConfig config = node.rpc_config();
  config.timeout_secs = 0;
  node.fail(TestNode::ANY, Silence{});
  EXPECT_THAT(must(Rpc::create(config, clock)).block_count(), FailsWith(HasSubstr("timed out")));
  EXPECT_THAT(waits(clock), IsEmpty());

  // The largest number must not overflow into a time-out that has already passed.
  config.timeout_secs = std::numeric_limits<std::uint64_t>::max();
  EXPECT_THAT(must(Rpc::create(config, clock)).block_count(), Succeeds());
}

TEST_F(Transport, RepeatsABroadcastOnlyAfterTheNodeTurnedItAway) {
  const Rpc rpc = client(NodeMode::Public);
  for (const test::Fault& maybe_acted_on : {test::Fault(HangUp{}), test::Fault(Http{502})}) {
    // A 429 means that the node did not take the transaction, so one repeat follows. After a
    // hang-up or a 502 it may have been passed on, and the call ends without a third try.
    node.fail(TestNode::ANY, rate_limit("0"));
    node.fail(TestNode::ANY, maybe_acted_on);
    EXPECT_THAT(rpc.send_raw_transaction("00", "id"),
                FailsWith(AllOf(StartsWith("node unreachable"), Not(HasSubstr("gave up")))));
    EXPECT_THAT(request_sizes(), ElementsAre(1, 1));
  }

  node.stop();
  EXPECT_THAT(rpc.send_raw_transaction("00", "id"), FailsWith(StartsWith("node unreachable")));
  // Asked before the next call, which does back off and so fills the list.
  EXPECT_THAT(waits(clock), IsEmpty());
  EXPECT_THAT(rpc.block_count(), FailsWith(EndsWith("; gave up after 5 tries")));
}

TEST_F(Transport, AStopEndsABackOff) {
  /// The real clock, which has another thread ask for the stop as a sleep begins.
  class StoppingClock final : public platform::Clock {
   public:
    std::stop_source source;
    platform::Instant now() const override { return {}; }
    std::uint64_t unix_now() const override { return 0; }

   private:
    void sleep(platform::Duration /*duration*/, const std::stop_token& token) override {
      // The thread is joined at the end of this function. The sleep of an hour has to return early
      // through `token`, or the test hangs.
      const std::jthread stopper([this] { source.request_stop(); });
      platform::system_clock().sleep_for(std::chrono::hours(1), token);
    }
  } stopping;

  node.fail(TestNode::ANY, Http{502}, TestNode::ALWAYS);
  const Rpc rpc = must(Rpc::create(node.rpc_config(NodeMode::Public), stopping, stopping.source.get_token()));
  EXPECT_THAT(rpc.block_count(), FailsWith(EndsWith(": the request was cancelled")));
  EXPECT_THAT(request_sizes(), ElementsAre(_));
}

}  // namespace
}  // namespace brimlet::rpc
