/*
 * Checks the line protocol of command-host, and that a wallet can be opened and synced again after
 * restarts at different points of a pass.
 */
#include "tests/host/road_test.h"

namespace {

using testing::StartsWith;
using HostTest = test::RoadTest;

TEST_F(HostTest, AnswersEveryLineWithOneAndEndsWithItsInput) {
  // Answers are compared by their beginnings, so the last need not repeat the parser's own words.
  // The third request leaves out args, which then defaults to {}.
  for (const auto& [line, answer] : std::vector<std::pair<std::string, std::string>>{
           {R"({"cmd":"scan_progress","args":{}})", R"({"ok":null})"},
           {R"({"args":{"birthday":"0"}, "cmd":"restore_check_birthday"})",
            R"({"err":"The birthday height starts at 1."})"},
           {R"({"cmd":"a\nb"})", R"({"err":"Command a\nb not found"})"},
           {"{", R"({"err":"Invalid request: )"},
       }) {
    host_->send_line(line);
    EXPECT_THAT(host_->read_line(), StartsWith(answer));
  }
  EXPECT_EQ(host_->quit(), 0);
}

TEST_F(HostTest, QuittingAtAnyMomentOfAPassLeavesTheWalletWhole) {
  host_->restore_on(node_);
  const std::string address = host_->address("receive_shielded_address");
  // Round 3, say, restarts once the node has seen three requests. Each round pays one unit, so a
  // lost or doubly counted payment would change the final 6.
  for (int round = 1; round <= 6; ++round) {
    node_.fund(address, 1);
    node_.clear_requests();
    host_->ok("node_retry");
    // A pass takes a handful of requests, and saves after the last.
    test::wait_until([&] { return std::ssize(node_.requests()) >= round; }, "a pass");
    restart();
    must(host_->unlock());
    host_->synced_with(node_);
  }
  EXPECT_EQ(host_->ok("wallet_overview")["total"], "0.00000006 BLT");
}

}  // namespace
