/*
 * Turns waits on the wallet's worker into polling. synced_with makes a status label out of the
 * node's height, overview_at wakes the worker and asks for the overview until that label shows,
 * and wait_until sets the pace and the limit. The calls that set up a wallet use the same
 * passphrase as unlock, so either kind of wallet can be opened again.
 */
#include "tests/host/client.h"

#include <thread>

#include "src/commands/texts.h"

namespace test {

Json own_node_settings(const TestNode& node, const std::string& network) {
  return {{"network", network},
          {"nodeMode", "OwnNode"},
          {"rpcPort", node.port()},
          {"cookiePath", node.cookie_path().string()}};
}

Answer Client::create() {
  return call("onboard_new", {{"passphrase", TEST_PASSPHRASE}, {"confirm", TEST_PASSPHRASE}});
}

Answer Client::restore(const std::string& phrase) {
  return call("restore_wallet",
              {{"phrase", phrase}, {"passphrase", TEST_PASSPHRASE}, {"confirm", TEST_PASSPHRASE}});
}

void Client::restore_on(const TestNode& node, const std::string& network) {
  must(set(own_node_settings(node, network)));
  must(restore());
}

Json Client::overview_at(const std::string& label) {
  ok("node_retry");
  Json overview;
  // Fills `overview` outside itself, so that the answer returned is the very one that showed the
  // label, and a failure can quote the last one seen.
  const auto shows_label = [&] {
    overview = ok("wallet_overview");
    const std::string shown = overview["sync"]["label"];
    // After a leap of the chain only one more pass ends "Syncing", and the worker would wait ten seconds for
    // it.
    if (shown != label && shown.starts_with("Syncing")) ok("node_retry");
    return shown == label;
  };
  try {
    wait_until(shows_label, label);
  } catch (const WaitedInVain& failure) {
    throw WaitedInVain(failure.what() + (", last at " + overview["sync"].dump()));
  }
  return overview;
}

Json Client::synced_with(const TestNode& node) {
  return overview_at("Synced · block " + brimlet::commands::group_thousands(node.height()));
}

void wait_until(const std::function<bool()>& holds, const std::string& what) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + 1min;
  // Tested before the deadline, so a condition that already holds returns at once; a slow `holds`
  // is not cut short.
  while (!holds()) {
    if (std::chrono::steady_clock::now() > deadline) throw WaitedInVain("waited in vain for " + what);
    std::this_thread::sleep_for(5ms);
  }
}

}  // namespace test
