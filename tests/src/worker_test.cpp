/*
 * Checks how the outcome of sync passes turns into the node state that the user sees, and how the
 * thread that runs the passes is woken, stopped and replaced. The PassRecord tests feed made-up
 * results to `apply` without any thread. The WorkerControl tests run small lambdas in place of the
 * sync loop and order the threads with semaphores. The WorkerTest tests run the real loop against
 * a test node, mostly by installing a wallet, asking for a pass, waiting for it and then reading
 * the shared snapshot.
 */
#include "src/worker/worker.h"

#include <fmt/core.h>
#include <pthread.h>

#include <semaphore>
#include <string>
#include <vector>

#include "platform/codec/hex.h"
#include "src/commands/status.h"
#include "src/commands/texts.h"
#include "src/worker/pass_record.h"
#include "src/worker/sync_loop.h"
#include "tests/host/home.h"
#include "tests/host/in_process.h"
#include "tests/src/hooked_clock.h"
#include "tests/support/sandbox.h"
#include "wallet/storage/envelope.h"

namespace brimlet::worker {
namespace {

using namespace std::chrono_literals;
using app::NodeState;
using app::WorkerControl;
using testing::HasSubstr;
using testing::StartsWith;
using wallet::Wallet;

TEST(PassRecord, FailureChangesOnlyWhatItTellsOf) {
  struct Case {
    WalletError failure;
    bool node_ok;
    bool node_busy;
    std::string other_network;
    std::string last_error;
  };
  for (const Case& expected : std::vector<Case>{
           {error::NodeUnreachable{}, false, false, "old", "old"},
           {error::CookieUnreadable{}, false, false, "old", "old"},
           {error::NodeBusy{}, false, true, "old", "old"},
           {error::NodeNetworkMismatch{"main"}, true, true, "main", "old"},
           {error::Io{"full"}, true, false, "old", "I/O error: full"},
       }) {
    SCOPED_TRACE(expected.failure.code());
    // The fields start out set, so that a failure which clears one can be told from a failure
    // which leaves it alone: an unreachable node clears `node_busy` but keeps both "old" texts.
    NodeState node{.other_network = "old", .last_error = "old", .checking = true, .node_busy = true};
    PassRecord record;
    record.apply(node, fail(expected.failure), {});
    EXPECT_FALSE(node.checking);
    EXPECT_EQ(node.node_ok, expected.node_ok);
    EXPECT_EQ(node.node_busy, expected.node_busy);
    EXPECT_EQ(node.other_network, expected.other_network);
    EXPECT_EQ(node.last_error, expected.last_error);

    // A success on the same node state has to clear whatever the failure above left in it.
    record.apply(node, wallet::SyncReport{}, {});
    EXPECT_TRUE(node.node_ok && !node.node_busy && !node.other_network && !node.last_error);
  }
}

TEST(PassRecord, ScanThatStandsStillTwiceAtOneBlockIsTold) {
  const std::string unchained = commands::unchained_block_message(6);
  // Without a `block` the name follows from the height, so equal heights mean the same block.
  // Naming one, as "fork 7" does, gives another block at the same height.
  const auto at = [](std::uint32_t scanned, std::uint32_t transparent, std::string block = {}) {
    return Reach{scanned, block.empty() ? fmt::format("block {}", scanned) : block, transparent};
  };
  struct Pass {
    Result<wallet::SyncReport> result;
    Reach before;
    Reach after;
    bool got_nowhere;
    std::optional<std::string> last_error;
  };
  const wallet::SyncReport behind{.node_tip = 10};
  // One record and one node state go through the whole table, so each row builds on those before
  // it and their order matters.
  PassRecord record;
  NodeState node;
  int number = 0;
  // A message names the block after the last scanned one: two standstills at 5 tell of block 6.
  // The pass from transparent height 9 to 10 did get somewhere, yet its scan stood at 7, so it
  // counts as the first standstill and the next row already tells of block 8. Likewise a new
  // address makes a pass count as progress but leaves the message up.
  for (const Pass& pass : std::vector<Pass>{
           {behind, at(5, 10), at(5, 10), true, std::nullopt},
           {behind, at(5, 10), at(5, 10), true, unchained},
           {fail(error::NodeUnreachable{}), at(5, 10), at(5, 10), false, unchained},
           // The failure broke the run.
           {behind, at(5, 10), at(5, 10), true, std::nullopt},
           {behind, at(5, 10), at(5, 10), true, unchained},
           {behind, at(5, 10), at(7, 10), false, std::nullopt},
           // A new block raises the transparent height, so the pass goes on at once, but the scan stood.
           {behind, at(7, 9), at(7, 10), false, std::nullopt},
           {behind, at(7, 10), at(7, 10), true, commands::unchained_block_message(8)},
           {wallet::SyncReport{.node_tip = 10, .new_addresses = 1}, at(7, 10), at(7, 10), false,
            commands::unchained_block_message(8)},
           // A roll-back moves the scan even where it leaves the height as it was.
           {behind, at(7, 10), at(7, 10, "fork 7"), false, std::nullopt},
           {wallet::SyncReport{.node_tip = 10, .caught_up = true}, at(10, 10), at(10, 10), false,
            std::nullopt},
           {wallet::SyncReport{.node_tip = 10}, at(10, 9), at(10, 9), true, std::nullopt},
       }) {
    SCOPED_TRACE(++number);
    record.apply(node, pass.result, {}, pass.before, pass.after);
    // `got_nowhere` judges one pass by itself, so it gives the same answer for the first
    // standstill and the second, while `last_error` depends on the run.
    EXPECT_EQ(got_nowhere(pass.result, pass.before, pass.after), pass.got_nowhere);
    EXPECT_EQ(node.last_error, pass.last_error);
  }
  EXPECT_EQ(unchained,
            "Block 6 from the node does not continue the chain that the wallet has scanned. The node may be "
            "faulty or still switching chains; the wallet tries again by itself.");
}

TEST(PassRecord, RetryOrFailedPassBetweenStandstillsStartsTheirCountAgain) {
  const wallet::SyncReport behind{.node_tip = 10};
  const Reach stood{5, "block 5", 10};
  const auto failed = [](const WalletError& failure) {
    // The capture by value copies the error. The temporary that `failure` refers to is gone by the
    // time the function is called.
    return [=](PassRecord& record, NodeState& node) { record.apply(node, fail(failure), {}); };
  };
  // The retry replaces only the node state and leaves the record untouched, so the record can
  // learn of it only from the state that the next `apply` is given.
  for (const auto& [name, interrupt] :
       std::vector<std::pair<std::string, std::function<void(PassRecord&, NodeState&)>>>{
           {"retry", [](PassRecord&, NodeState& node) { node = NodeState::opening(); }},
           {"unreachable", failed(error::NodeUnreachable{})},
           {"busy", failed(error::NodeBusy{})},
           {"other network", failed(error::NodeNetworkMismatch{"main"})},
           {"other failure", failed(error::Io{"full"})},
       }) {
    SCOPED_TRACE(name);
    PassRecord record;
    NodeState node;
    record.apply(node, behind, {}, stood, stood);
    interrupt(record, node);
    // This is the second standstill in all but the first since the interruption, so nothing is
    // told until the one after it.
    record.apply(node, behind, {}, stood, stood);
    EXPECT_EQ(node.last_error, std::nullopt);
    record.apply(node, behind, {}, stood, stood);
    EXPECT_EQ(node.last_error, commands::unchained_block_message(6));
  }
}

TEST(PassRecord, NodeIsCatchingUpWhileItsTipClimbsThreeBlocksInAMinute) {
  PassRecord record;
  NodeState node;
  // At 59 s the tip is three above the 100 of second 0, which is enough. At 60 s that first
  // reading no longer counts, and 105 is only two above 103. At 120 s the 105 is a full minute
  // old, so even a jump to 200 does not count, and at 121 s the tip falls.
  for (const auto& [second, tip, catching_up] : std::vector<std::tuple<int, std::uint32_t, bool>>{
           {0, 100, false}, {59, 103, true}, {60, 105, false}, {120, 200, false}, {121, 50, false}}) {
    record.apply(node, wallet::SyncReport{.node_tip = tip}, platform::Instant(std::chrono::seconds(second)));
    EXPECT_EQ(node.catching_up, catching_up) << second;
  }
}

TEST(WorkerControl, FreshPassIsOneThatBeginsAfterTheRequest) {
  // The worker uses these by reference. They are declared before the control and so are destroyed
  // after it.
  std::atomic<int> finished = 0;
  std::binary_semaphore in_pass(0);
  WorkerControl control;
  control.await_fresh_pass(1h);  // Nobody to wait for.

  must(control.start([&](auto& self) {
    while (self.begin_pass()) {
      in_pass.release();
      self.wait(1h);  // The first pass lasts until the request is made; the second until the test ends it.
      ++finished;
      self.finish_pass();
    }
  }));
  in_pass.acquire();
  // The first pass is already running, so it must not satisfy this request. If it did, `finished`
  // would be read as 1 and not 2.
  auto request = std::async(std::launch::async, [&] {
    control.await_fresh_pass(1h);
    return finished.load();
  });
  // This signal comes from the second pass, so `wake` ends that one and not the first.
  in_pass.acquire();
  control.wake();
  EXPECT_EQ(request.get(), 2);

  // Takes the signal of the third pass, so that the next `acquire` can be met only by the fourth,
  // which begins after the abandoned request.
  in_pass.acquire();
  auto abandoned = std::async(std::launch::async, [&] { control.await_fresh_pass(1h); });
  in_pass.acquire();
  // Stopping has to release whoever waits for a pass, or `get` would block for up to an hour.
  control.stop();
  abandoned.get();
}

TEST(WorkerControl, StoppedWorkerDoesNotFinishItsSuccessorsPass) {
  std::binary_semaphore in_pass(0);
  std::binary_semaphore successor_in_pass(0);
  std::binary_semaphore finished(0);
  WorkerControl control;
  must(control.start([&](auto& self) {
    self.begin_pass();
    in_pass.release();
    // Holds the first worker inside its pass until its successor is in one too. The second `start`
    // must therefore return without waiting for the first worker to end, or the test would hang.
    successor_in_pass.acquire();
    self.finish_pass();
    finished.release();
  }));
  in_pass.acquire();
  must(control.start([&](auto& self) {
    self.wait(1h);  // Until the request is made.
    // Begins only after the request has woken it, so this is a pass that the request may wait for.
    // The lambda returns without finishing it.
    self.begin_pass();
    successor_in_pass.release();
  }));

  auto request = std::async(std::launch::async, [&] { control.await_fresh_pass(1h); });
  finished.acquire();
  // The old worker has called `finish_pass` by now. Had that counted for the successor's pass, the
  // request would be ready.
  EXPECT_EQ(request.wait_for(200ms), std::future_status::timeout);
  // Has to come before the end of the test, because the destructor of a future from `std::async`
  // waits for its task.
  control.stop();
}

// `state_` refers to `clock_`, so it is declared after it and destroyed before it.
class WorkerTest : public testing::Test {
 protected:
  Wallet restored(const std::string& file) {
    return must(Wallet::restore_without_sync(home_.path() / file, passphrase_, test::TEST_PHRASE,
                                             Network::Regtest, node_.rpc_config(), std::nullopt, clock_));
  }

  /// One that fails the first step of every pass.
  Wallet with_invalid_node() {
    // Writes the wallet file directly with an address that is no URL. Opening it still succeeds;
    // the address is only found wrong when a pass uses it.
    const Path path = home_.path() / "invalid";
    const wallet::WalletData data{.seed_phrase = SecretString(test::TEST_PHRASE),
                                  .network = Network::Regtest,
                                  .rpc = {.url = "not a URL"}};
    must(storage::write_encrypted(path, data.network, passphrase_,
                                  must(wallet::serialize_wallet_data(data)).bytes()));
    return must(Wallet::open(path, passphrase_, clock_));
  }

  void start(WorkerControl& control) {
    must(control.start([this](auto& self) { sync_worker_loop(state_, self); }));
  }

  /// Does what an installation does that gets the lock just before the waiting worker.
  void swap_under_waiting_worker(WorkerControl& control, app::WalletSlot::Guard slot, Wallet next) {
    // The caller holds the wallet lock through `slot`, so a sleep counted from here on shows the
    // worker waiting for that lock.
    const int sleeps = clock_.sleeps;
    test::wait_until([&] { return clock_.sleeps > sleeps; }, "the worker to wait for the lock");
    // The stop comes before the swap and both happen under the lock, which is released only when
    // `slot` is destroyed. Once the worker gets the lock, it has already been stopped.
    control.stop();
    *slot = std::move(next);
  }

  const SecretString passphrase_{test::TEST_PASSPHRASE};
  test::Home home_;
  test::TestNode node_{{.height = 5}};
  test::HookedClock clock_;
  app::AppState state_{clock_};
};

TEST_F(WorkerTest, StoppedWorkerDoesNotBeginAPassOnTheNextWallet) {
  // A pass on this wallet would leave an error in the snapshot, so an empty `last_error` shows
  // that none began.
  Wallet next = with_invalid_node();
  {
    WorkerControl control;
    auto slot = state_.wallet.lock();
    start(control);
    swap_under_waiting_worker(control, std::move(slot), std::move(next));
  }
  EXPECT_EQ(state_.snapshot.lock()->node.last_error, std::nullopt);
}

TEST_F(WorkerTest, StoppedWorkerDoesNotApplyItsScanToTheNextWallet) {
  state_.wallet.replace(restored("first"));
  Wallet next = restored("next");
  std::binary_semaphore at_node(0);
  std::binary_semaphore go_on(0);
  node_.fail(test::TestNode::ANY, test::fault::Before{[&] {
               at_node.release();
               go_on.acquire();
             }});
  {
    WorkerControl control;
    start(control);
    at_node.acquire();
    // The worker is held in a call to the node at this point. Taking the lock works only because
    // the worker does not keep it during that call.
    auto slot = state_.wallet.lock();
    go_on.release();
    swap_under_waiting_worker(control, std::move(slot), std::move(next));
  }
  // The first wallet's scan would have brought the height to 5.
  EXPECT_EQ((*state_.wallet.lock())->height(), 0U);
  EXPECT_EQ(state_.snapshot.lock()->network, std::nullopt);
}

TEST_F(WorkerTest, PassForNodeSettingsChangedSinceIsDroppedAndTheNextRunsAtOnce) {
  // Its height differs from the 5 of `node_`, so the wallet's height tells which node a pass ran
  // against.
  const test::TestNode other({.height = 7});
  state_.wallet.replace(restored("w"));
  std::binary_semaphore at_node(0);
  std::binary_semaphore go_on(0);
  node_.fail(test::TestNode::ANY, test::fault::Before{[&] {
               at_node.release();
               go_on.acquire();
             }},
             1);
  WorkerControl control;
  start(control);
  at_node.acquire();
  // Changes the settings while the pass is held at the old node, so its result belongs to settings
  // that no longer apply.
  must((*state_.wallet.lock())->set_rpc_config(other.rpc_config()));
  go_on.release();

  // Not after the long wait that follows a failure.
  const auto started = std::chrono::steady_clock::now();
  test::wait_until([&] { return (*state_.wallet.lock())->height() == 7; }, "a pass against the new node");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  EXPECT_EQ(state_.snapshot.lock()->node.last_error, std::nullopt);
  control.stop();
}

TEST_F(WorkerTest, InvalidNodeAddressShowsAsTheLastError) {
  must(install_wallet(state_, with_invalid_node()));
  request_sync_pass_and_wait(state_.worker);
  // Copies the snapshot, so the lock is held for this statement only.
  const app::StatusSnapshot snapshot = *state_.snapshot.lock();
  EXPECT_FALSE(snapshot.node.checking);
  EXPECT_THAT(snapshot.node.last_error, testing::Optional(StartsWith("RPC URL must be")));
  EXPECT_EQ(
      commands::node_status_line(rpc::NodeMode::OwnNode, Network::Regtest, snapshot, std::nullopt).label,
      "Sync problem");
}

TEST_F(WorkerTest, StandstillsAreToldOnlyInARunOnOneNodeWithoutARetryOrFailure) {
  const auto node_state = [&] { return state_.snapshot.lock()->node; };
  const auto pass = [&] {
    request_sync_pass_and_wait(state_.worker);
    return node_state().last_error;
  };
  const auto offer_an_unchained_block = [&] {
    // Answers each `getblock` with block 2, whichever block was asked for. The added quotes make
    // the hex a JSON string.
    node_.fail("getblock", test::fault::RpcResult{"\"" + platform::to_hex(node_.raw_block(2)) + "\""},
               test::TestNode::ALWAYS);
  };
  struct Break {
    std::string name;
    std::function<void()> then_one_pass;
  };
  // Each entry breaks the run of standstills and then lets exactly one more pass stand still,
  // which must not be told yet.
  const std::vector<Break> breaks{
      {"a retry",
       [&] {
         // The retry wakes a pass by itself. Calling `pass` as well would make two standstills.
         must(commands::node_retry(state_));
         test::wait_until([&] { return !node_state().checking; }, "the pass that the retry wakes");
       }},
      {"a failed pass",
       [&] {
         node_.fail(test::TestNode::ANY, test::fault::RpcError{-8, "no such thing"}, test::TestNode::ALWAYS);
         EXPECT_THAT(pass(), testing::Optional(StartsWith("node RPC error -8: no such thing")));
         // This also removes the unchained block, so it has to be offered again before the next
         // pass.
         node_.clear_faults();
         offer_an_unchained_block();
         pass();
       }},
      {"a fault of the program",
       [&] {
         clock_.broken = true;
         EXPECT_EQ(pass(), commands::INTERNAL_ERROR);
         clock_.broken = false;
         pass();
       }},
      // The same chain under other settings, which is another node to the worker. Last, since the wallet
      // keeps them.
      {"other node settings",
       [&] {
         must((*state_.wallet.lock())->set_rpc_config(node_.rpc_config(rpc::NodeMode::Custom)));
         pass();
       }},
  };

  must(install_wallet(state_, restored("w")));
  for (const auto& [name, then_one_pass] : breaks) {
    SCOPED_TRACE(name);
    test::wait_until(
        [&] { return pass() == std::nullopt && state_.snapshot.lock()->shielded_height == node_.height(); },
        "the wallet to catch up");
    // Set before the new block is mined, or the worker could fetch the real block in between and
    // scan it.
    offer_an_unchained_block();
    node_.mine();
    // Read after mining, so in the first round, with the chain at 5, the message names block 6.
    const std::string unchained = commands::unchained_block_message(node_.height());
    // The first pass finds the new block's transparent height and goes on at once with the second.
    pass();
    test::wait_until([&] { return node_state().last_error == unchained; }, "two passes that stand still");

    then_one_pass();
    EXPECT_EQ(node_state().last_error, std::nullopt);
    EXPECT_EQ(pass(), unchained);
    node_.clear_faults();
  }
}

// Each installation starts a worker of its own, whose thread would keep in a heap of its own what its saves
// took once the wallet is locked.
TEST_F(WorkerTest, ThePassesOfEachWalletSaveOnTheOneThreadThatWritesSaves) {
  std::vector<std::string> writers;
  for (const char* file : {"first", "second"}) {
    must(install_wallet(state_, restored(file)));
    request_sync_pass_and_wait(state_.worker);
    // Makes sure that the pass really scanned, so that there was something to save.
    ASSERT_EQ((*state_.wallet.lock())->height(), 5U);
    const std::vector<std::string> named = test::threads_named("save-writer");
    ASSERT_EQ(named.size(), 1U) << file;
    writers.push_back(named.front());
  }
  EXPECT_EQ(writers.front(), writers.back());
}

TEST_F(WorkerTest, InstallationFailsWhenTheThreadCannotStart) {
  Wallet wallet = restored("w");
  pthread_attr_t usual;
  pthread_attr_t impossible;
  pthread_getattr_default_np(&usual);
  pthread_attr_init(&impossible);
  // A stack of 2^60 bytes is larger than the address space of a process, so no thread can be
  // created with it.
  pthread_attr_setstacksize(&impossible, std::size_t{1} << 60);
  pthread_setattr_default_np(&impossible);
  const auto installed = install_wallet(state_, std::move(wallet));
  // The default holds for the whole process, so it is put back before anything else can start a
  // thread.
  pthread_setattr_default_np(&usual);

  EXPECT_THAT(installed, FailsWith(StartsWith("Could not start syncing the wallet: ")));
  EXPECT_FALSE(state_.unlocked);
  // The failed installation was given the wallet by move, so it is opened anew from its file.
  EXPECT_THAT(install_wallet(state_, must(Wallet::open(home_.path() / "w", passphrase_, clock_))),
              Succeeds());
}

TEST_F(WorkerTest, PanicIsLoggedAndShownAndTheWorkerGoesOn) {
  test::InProcess program(clock_);
  program.restore_on(node_);
  program.synced_with(node_);

  clock_.broken = true;
  // Returns although the pass panics, so a broken pass still counts as finished for those who
  // wait.
  request_sync_pass_and_wait(program.state().worker);
  clock_.broken = false;
  EXPECT_EQ(program.ok("wallet_overview")["sync"]["detail"], "Internal error.");
  EXPECT_THAT(program.log(), HasSubstr("ERROR panic in thread 'wallet-sync' at "));
  // Only a worker that outlived the panic can bring the wallet to this new block.
  node_.mine();
  program.synced_with(node_);
}

}  // namespace
}  // namespace brimlet::worker
