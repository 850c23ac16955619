// Drives the commands as the pages do.
//
//   test::Home home;
//   test::TestNode node({.nu1 = 1});
//   test::HostProcess host;  // or test::InProcess
//   host.restore_on(node);
//   node.fund(host.address("receive_unified_address"), 50'000);
//   EXPECT_EQ(host.synced_with(node)["total"], "0.00050000 BLT");
#pragma once

#include <functional>
#include <nlohmann/json.hpp>

#include "tests/node/test_node.h"
#include "tests/support/results.h"

namespace test {

/// Keeps the members in the order in which they were answered.
using Json = nlohmann::ordered_json;
/// A command's result or its sentence.
using Answer = platform::Result<Json>;

/// Long enough to be recognised in freed memory, whose first bytes the allocator overwrites.
inline constexpr const char* TEST_PASSPHRASE = "nine quiet otters, one loud heron and a kettle of tea";
inline constexpr const char* TEST_PHRASE =
    "ozone drill grab fiber curtain grace pudding thank cruise elder eight picnic";

/// The argument of settings_set that chooses `node` as the user's own.
Json own_node_settings(const TestNode& node, const std::string& network = "Regtest");

class Client {
 public:
  virtual ~Client() = default;

  Answer call(const std::string& command, const Json& arguments = Json::object()) {
    return exchange(command, arguments.dump());
  }
  /// `call`, for arguments that a Json cannot hold.
  virtual Answer exchange(const std::string& command, const std::string& arguments) = 0;

  /// The result of a command that has to succeed.
  Json ok(const std::string& command, const Json& arguments = Json::object()) {
    return must(call(command, arguments));
  }

  Answer set(const Json& settings) { return call("settings_set", {{"settings", settings}}); }
  Answer create();
  Answer restore(const std::string& phrase = TEST_PHRASE);
  Answer unlock() { return call("unlock", {{"passphrase", TEST_PASSPHRASE}}); }
  /// Chooses `node` and restores the test phrase.
  void restore_on(const TestNode& node, const std::string& network = "Regtest");

  /// What a receive command answers, without its QR code.
  std::string address(const std::string& command) { return ok(command)["addr"]; }
  Answer confirm(const Json& preview) { return call("send_confirm", {{"id", preview["id"]}}); }

  /// Has the worker run a pass, and answers the first overview whose status label is `label`.
  Json overview_at(const std::string& label);
  /// The overview once the wallet has caught up with `node`.
  Json synced_with(const TestNode& node);
};

struct WaitedInVain : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Polls until `holds`; throws if that takes a minute.
void wait_until(const std::function<bool()>& holds, const std::string& what);

}  // namespace test
