/*
 * Sends commands by name, with JSON arguments, to a program running inside the test and compares
 * the answers word for word. The tests follow a command through its stages: reading the arguments,
 * checking that the wallet is open and its backup checked, then running the body on another thread
 * or answering inline. GUARDED is shared by the tests of a locked wallet and of an unchecked
 * backup. The last test leaves the program aside and tries the thread pool alone.
 */
#include <pthread.h>

#include "src/commands/thread_pool.h"
#include "tests/host/home.h"
#include "tests/host/in_process.h"
#include "tests/src/hooked_clock.h"

namespace {

using test::Json;
using testing::HasSubstr;
using testing::StartsWith;

/// Those that pay or receive, with arguments that they can read.
const std::map<std::string, std::string> GUARDED{
    {"send_preview", R"({"req":{"to":"x","max":true}})"},
    {"send_confirm", R"({"id":"x"})"},
    {"shield_preview", "{}"},
    {"move_to_orchard_preview", "{}"},
    {"import_key", R"({"wif":"x"})"},
    {"import_sweep_preview", R"({"from":"x"})"},
    {"import_shield_preview", R"({"from":"x"})"},
    {"receive_address", "{}"},
    {"receive_new_address", "{}"},
    {"receive_unified_address", "{}"},
    {"receive_new_unified_address", "{}"},
    {"receive_shielded_address", "{}"},
    {"receive_new_shielded_address", "{}"},
};

// The order of the members matters. The program is built last and destroyed first, so that the
// clock it was given, the node and the home folder outlive it.
class DispatcherTest : public testing::Test {
 protected:
  test::Home home_;
  test::TestNode node_;
  test::HookedClock clock_;
  test::InProcess program_{clock_};
};

TEST_F(DispatcherTest, BadInputGetsItsSentenceAndChangesNothing) {
  EXPECT_THAT(program_.call("App_state"), FailsWith("Command App_state not found"));
  // Each row has the command, its arguments as raw text, the key that gets the blame and the start
  // of the reason. The text is sent as it stands because some of it is not an object or not even
  // JSON. Such arguments count as having no keys, so the first missing key is reported instead of
  // a syntax error.
  for (const auto& [command, arguments, key, reason] : std::vector<std::array<std::string, 4>>{
           {"unlock", "{}", "passphrase", "command unlock missing required key passphrase"},
           {"unlock", "[1]", "passphrase", "command unlock missing required key passphrase"},
           {"unlock", R"({"passphrase":"x)", "passphrase", "command unlock missing required key passphrase"},
           {"unlock", R"({"passphrase":null})", "passphrase", "invalid type: null, expected a string"},
           {"restore_wallet", R"({"confirm":1})", "phrase",
            "command restore_wallet missing required key phrase"},
           {"send_preview", R"({"req":{"max":true}})", "req", "missing field `to`"},
           {"send_preview", R"({"req":{"to":"a","to":"b"}})", "req", "duplicate field `to`"},
           {"send_preview", R"({"req":"x"})", "req", "invalid type: string, expected struct SendRequest"},
           {"onboard_verify", R"({"answers":[[1]]})", "answers", "invalid length 1, expected struct Answer"},
           {"onboard_verify", R"({"answers":[[1,"a",2,[3]]]})", "answers",
            "invalid length 4, expected struct"},
           {"settings_get", R"({"network":1})", "network", "invalid type: number, expected a string"},
           {"settings_set", R"({"settings":{"nodeMode":{"Public":null}}})", "settings",
            "invalid type: map, "},
           {"settings_get", R"({"network":"mainnet"})", "network", "unknown variant `mainnet`, expected "},
           {"settings_set", R"({"settings":{"network":"Testnet","nodeMode":"Public","rpcPort":1}})",
            "settings", "missing field `cookiePath`"},
       })
    EXPECT_THAT(program_.exchange(command, arguments),
                FailsWith(StartsWith("invalid args `" + key + "` for command `" + command + "`: " + reason)));

  // The same choice fails differently in each mode: plain http to a host that is not local, port
  // 0, or a network without a public node.
  for (const auto& [mode, sentence] : std::map<std::string, std::string>{
           {"Custom", "Enter the node's address starting with https:// (http:// only for 127.0.0.1)."},
           {"OwnNode", "Port must be a number from 1 to 65535."},
           {"Public", "There is no public node for Regtest. Choose your own node."},
       })
    EXPECT_THAT(program_.set({"Regtest", mode, 0, "", "http://node.example"}), FailsWith(sentence));

  // An argument that the command does not know is ignored.
  EXPECT_EQ(program_.ok("app_state", {{"extra", 1}}).dump(),
            R"({"hasWallet":false,"unlocked":false,"needsBackup":false,"network":"Mainnet"})");
  // The refused settings above must not have left a file or folder behind either.
  EXPECT_FALSE(exists(home_.settings_file()) || exists(home_.wallet_dir()));
}

TEST_F(DispatcherTest, WithoutAWalletTheCommandsSayThatItIsLocked) {
  auto commands = GUARDED;
  // These need an open wallet too, but neither pay nor receive, so they are not in GUARDED.
  for (const char* open : {"node_retry", "wallet_rescan", "wallet_overview", "wallet_history"})
    commands[open] = "{}";
  // These two give a reason of their own even while the wallet is locked, so the order of their
  // checks shows in the answer.
  const std::map<std::string, std::string> otherwise{
      {"send_confirm", "This preview is no longer valid. Review the send again."},
      {"receive_new_shielded_address",
       "Sapling addresses can no longer be paid: from NU2 every payment goes to Orchard. Give payers your "
       "unified (nu…) address above."}};
  for (const auto& [command, arguments] : commands)
    EXPECT_THAT(program_.exchange(command, arguments),
                FailsWith(otherwise.contains(command) ? otherwise.at(command) : "The wallet is locked."))
        << command;
  EXPECT_THAT(program_.log(), HasSubstr(" ERROR move to Orchard: refused, wallet locked\n"));

  // Without a wallet there is nothing for these to do, which counts as success with a null answer.
  for (const char* command : {"lock_wallet", "onboard_discard", "scan_progress", "restore_check_birthday"})
    EXPECT_EQ(program_.ok(command), nullptr) << command;
}

TEST_F(DispatcherTest, UncheckedBackupClosesPayingAndReceivingOnly) {
  must(program_.set(test::own_node_settings(node_)));
  must(program_.create());
  const std::string log = program_.log();
  for (const auto& [command, arguments] : GUARDED)
    EXPECT_THAT(program_.exchange(command, arguments),
                FailsWith("Finish checking your recovery phrase first."))
        << command;
  // The refusal leaves no trace in the log, unlike that of a move to Orchard with a locked wallet.
  EXPECT_EQ(program_.log(), log);
  for (const char* command :
       {"wallet_overview", "wallet_history", "wallet_rescan", "node_test", "settings_get"})
    EXPECT_THAT(program_.call(command), Succeeds()) << command;
}

TEST_F(DispatcherTest, PanicInABodyIsLoggedAndAnsweredAndTheProgramGoesOn) {
  // From here on now() panics in whichever thread asks for the time, which makes the body of the
  // command fail midway.
  clock_.broken = true;
  EXPECT_THAT(program_.call("wallet_rescan"), FailsWith("Internal error."));
  clock_.broken = false;
  EXPECT_THAT(program_.log(),
              testing::ContainsRegex("ERROR panic in thread 'command-body' at .*: the clock is"));
  // The ordinary refusal shows that a later body still runs after the panic.
  EXPECT_THAT(program_.call("wallet_rescan"), FailsWith("The wallet is locked."));
}

TEST_F(DispatcherTest, InlineCommandsAnswerWhileBodiesWaitForTheWallet) {
  program_.restore_on(node_);
  std::vector<std::future<test::Answer>> bodies(8);
  {
    // While this is held, the eight bodies cannot hand out an address, yet the commands below must
    // answer. The block ends before the futures are read, because the bodies need the lock to
    // finish.
    const auto held = program_.state().wallet.lock();
    for (auto& body : bodies) body = program_.start("receive_new_address");
    for (const char* command :
         {"wallet_overview", "wallet_history", "app_state", "receive_address", "node_test"})
      EXPECT_THAT(program_.call(command), Succeeds()) << command;
  }
  std::set<std::string> addresses;
  for (auto& body : bodies) addresses.insert(must(body.get())["addr"]);
  // Eight bodies that were waiting together must still get eight different addresses.
  EXPECT_EQ(addresses.size(), bodies.size());
}

TEST_F(DispatcherTest, EndingFinishesTheSavesUnderWayAndLeavesAHangingPass) {
  std::vector<std::future<test::Answer>> saves(3);
  {
    test::InProcess first_run;
    // The node takes requests but never answers, so the pass started by the restore hangs for
    // good.
    node_.fail(test::TestNode::ANY, test::fault::Silence{}, test::TestNode::ALWAYS);
    first_run.restore_on(node_);
    // Without this wait the program could end before a pass is under way, and the test would prove
    // nothing.
    test::wait_until([&] { return !node_.requests().empty(); }, "a pass");
    for (auto& save : saves) save = first_run.start("receive_new_address");
  }
  // The program has ended by now. Its futures were declared outside the block so that their
  // answers can be read afterwards.
  for (auto& save : saves) EXPECT_THAT(save.get(), Succeeds());

  test::InProcess second_run;
  must(second_run.unlock());
  // Read by a second program from what the first one saved: 1 from the restore and 3 new addresses
  // make 4.
  EXPECT_EQ((*second_run.state().wallet.lock())->data().next_external, 1 + saves.size());
}

TEST(ThreadPoolDeathTest, TaskOnTheSmallestUsualStackEndsWell) {
  // What a thread gets by default on macOS.
  constexpr std::size_t STACK_SIZE = 512 * 1024;
  // Runs in the child process of the death test, as it changes the default for all later threads
  // and ends the process. The exit code tells the failures apart: 2 for a refused task, 3 for one
  // that did not run. A stack overflow would end the child by a signal instead of code 0.
  const auto run_one_task = [] {
    pthread_attr_t small;
    pthread_attr_init(&small);
    pthread_attr_setstacksize(&small, STACK_SIZE);
    // Has to come before the pool, because the default applies to threads created afterwards.
    pthread_setattr_default_np(&small);
    {
      brimlet::commands::ThreadPool pool("small", 1);
      std::atomic<bool> ran = false;
      if (!pool.submit([&] { ran = true; })) std::_Exit(2);
      pool.wait_until_idle(std::chrono::hours(1));
      if (!ran) std::_Exit(3);
    }
    // Reached after the pool's destructor, so the end of its thread is covered as well.
    std::_Exit(0);
  };
  EXPECT_EXIT(run_one_task(), testing::ExitedWithCode(0), "");
}

}  // namespace
