/*
 * Holds a quick reader of batch replies to the full JSON parse. Where the quick one gives a value,
 * it must equal the parsed document with its hex results turned into bytes; for a body outside its
 * narrow form it must give no value instead of a guess.
 */
#include "wallet/rpc/plain_replies.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/hex_results.h"
#include "tests/support/results.h"

namespace brimlet::rpc {
namespace {

Json read_in_full(std::string_view body) {
  return test::with_hex_results_decoded(must(platform::json::parse_document(std::string(body))));
}

TEST(PlainReplies, ReadPlainBatchesAsTheFullReadingDoes) {
  // The id 18446744073709551615 is the largest that 64 bits hold; one more than that is refused in
  // the next test.
  for (const std::string_view body : {
           R"([{"jsonrpc":"2.0","id":7,"result":"00ff"},{"id":0,"error":null,"result":"AbCd"}])",
           " \r\n[\t{ \"result\" : \"\" , \"id\" : 18446744073709551615 } ]\n",
           R"([{"id":3}])",
           "[]",
       }) {
    // The limit of 2 is the number of calls: the first body just fills it, and the last one of the
    // next test, with three replies, exceeds it.
    const auto quick = read_plain_replies(body, 2);
    ASSERT_TRUE(quick.has_value()) << body;
    EXPECT_EQ(*quick, read_in_full(body)) << body;
  }
  // Compares with literal bytes, so that a mistake shared by both readings would show.
  const auto decoded = read_plain_replies(R"([{"result":"00ff"}])", 1);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(static_cast<const Bytes&>(decoded->at(0).at("result").get_binary()), Bytes({0x00, 0xff}));
}

TEST(PlainReplies, LeaveEveryOtherBodyToTheFullReading) {
  for (const std::string_view body : {
           R"([{"id":1,"result":"0\u0030"}])",           // an escape that the full reading decodes
           R"([{"id":1,"result":"abc"}])",               // an odd number of digits
           R"([{"id":1,"result":"00","result":"11"}])",  // a member twice
           R"([{"id":1,"result":5}])",
           R"([{"id":1,"error":{"code":-8,"message":"no"}}])",
           R"([{"id":1,"result":"00","extra":1}])",
           R"([{"id":-1}])",
           R"([{"id":01}])",
           R"([{"id":1.0}])",
           R"([{"id":1e3}])",
           R"([{"id":18446744073709551616}])",
           R"([{"jsonrpc":"2.\u0030","id":1}])",
           "[{\"jsonrpc\":\"\x01\",\"id\":1}]",
           R"([{"id":1}] x)",
           R"([{"id":1},])",
           R"([{}])",
           R"({"id":1,"result":"00"})",
           R"([{"id":1,"result":"00")",
           "",
           R"([{"id":1},{"id":2},{"id":3}])",  // more replies than calls
       })
    EXPECT_FALSE(read_plain_replies(body, 2).has_value()) << body;
}

}  // namespace
}  // namespace brimlet::rpc
