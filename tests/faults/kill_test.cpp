// The program dies without warning, again and again, and loses nothing.
#include <sys/wait.h>

#include <csignal>
#include <set>
#include <thread>

#include "platform/codec/base58.h"
#include "platform/crypto/hash.h"
#include "src/commands/texts.h"
#include "tests/faults/dice.h"
#include "tests/host/road_test.h"
#include "wallet/keys/transparent.h"
#include "wallet/protocol/prefixes.h"

namespace {

using brimlet::Network;
using test::Json;
using test::TestNode;

constexpr std::uint64_t BLT = 100'000'000;
/// Enough for whatever was signed and never sent to expire.
constexpr std::uint32_t BLOCKS_TO_SETTLE = 45;

enum class Moment : std::uint8_t {
  AfterAnAnswer,
  AnyTime,
  AtARequest,
  /// The node takes the transaction, and the wallet never hears of it.
  AtTheBroadcast,
  /// Too short to be hit from outside, so the kernel ends the program at a random byte of the wallet file.
  WithinAWrite,
};
using enum Moment;

std::string numbered_wif(std::size_t number) {
  platform::Bytes payload{brimlet::prefixes_of(Network::Regtest).wif};
  platform::append(payload, platform::sha256(platform::bytes_of(std::to_string(number))));
  payload.push_back(1);
  return platform::to_base58check(payload);
}

class Killed : public test::RoadTest {
 protected:
  Killed() : RoadTest({.nu1 = 1000, .height = 3}) {
    host_->restore_on(node_);
    // With a note in its checkpoints, the wallet file is far longer than the log.
    fund(host_->address("receive_shielded_address"), BLT);
    node_.mine(20);
    host_->synced_with(node_);
  }

  void fund(const std::string& address, std::uint64_t zats) {
    node_.fund(address, zats);
    balance_ += zats;
  }

  /// Repeats `work` until the program has died at each of the moments. It must open again after every death,
  /// and do the work once undisturbed.
  void die_during(const std::function<void()>& work, std::initializer_list<Moment> moments) {
    const auto work_on = [&] {
      work();
      return false;
    };
    for (const Moment moment : moments) {
      const auto start = std::chrono::steady_clock::now();
      work();
      const std::jthread killer = arrange_death(moment, std::chrono::steady_clock::now() - start);
      ASSERT_THROW(test::wait_until(work_on, "the program's death"), test::HostEnded);

      const int status = host_->quit();
      EXPECT_EQ(WTERMSIG(status), moment == WithinAWrite ? SIGXFSZ : SIGKILL);
      host_.emplace();
      must(host_->unlock());
    }
    work();
  }

  void expect_the_balance() {
    node_.mine(BLOCKS_TO_SETTLE);
    EXPECT_EQ(host_->synced_with(node_)["total"], brimlet::commands::coin_text(balance_));
  }

  test::Dice dice_{1};
  std::uint64_t balance_ = 0;

 private:
  std::jthread arrange_death(Moment moment, std::chrono::nanoseconds length_of_work) {
    constexpr std::uint32_t REQUESTS_OF_A_PASS = 10;
    const auto kill_host = [pid = host_->pid()] { kill(pid, SIGKILL); };
    switch (moment) {
      case AfterAnAnswer: kill_host(); break;
      case AtARequest:
        node_.fail(TestNode::ANY, test::fault::Before{kill_host}, 1, dice_.below(REQUESTS_OF_A_PASS));
        break;
      case AtTheBroadcast: node_.fail("sendrawtransaction", test::fault::Before{kill_host}); break;
      case WithinAWrite:
        host_->limit_file_size(file_size(home_.wallet_file()) * dice_.between(30, 90) / 100);
        break;
      case AnyTime:
        return std::jthread([kill_host, delay = length_of_work * dice_.below(100) / 100] {
          std::this_thread::sleep_for(delay);
          kill_host();
        });
    }
    return {};
  }
};

TEST_F(Killed, WhileSavingItKeepsEveryAddressAndHandsOutNoneTwice) {
  std::set<std::string> handed_out;
  const auto note = [&](const std::string& address) {
    EXPECT_TRUE(handed_out.insert(address).second) << address << " was handed out twice";
  };
  for (const char* command :
       {"receive_new_address", "receive_new_shielded_address", "receive_new_unified_address"})
    die_during([&] { note(host_->address(command)); }, {AfterAnAnswer, AnyTime, WithinAWrite});
  die_during([&] { note(host_->ok("import_key", {{"wif", numbered_wif(handed_out.size())}})); },
             {AfterAnAnswer, AnyTime, WithinAWrite});

  for (const std::string& address : handed_out) fund(address, dice_.between(1, BLT));
  expect_the_balance();
}

TEST_F(Killed, WhileSyncingItMissesNothingAndCountsNothingTwice) {
  const std::vector addresses{host_->address("receive_address"), host_->address("receive_shielded_address"),
                              host_->address("receive_unified_address")};
  const auto receive = [&] {
    fund(dice_.pick(addresses), dice_.between(1, BLT));
    node_.mine(dice_.below(30));
    EXPECT_EQ(host_->synced_with(node_)["total"], brimlet::commands::coin_text(balance_));
  };
  die_during(receive, {AtARequest, AnyTime, WithinAWrite, AtARequest, AnyTime, AtARequest, AfterAnAnswer});
  expect_the_balance();
}

// A pass writes the file after it has let the wallet go, so a command's save may overtake it: the file must
// still end with the newer of the two.
TEST_F(Killed, WhenAPassAndACommandSaveAtOnceItKeepsTheNewerState) {
  std::set<std::string> handed_out;
  const std::string own = host_->address("receive_address");
  const auto receive_while_asking = [&] {
    fund(own, dice_.between(1, BLT));
    for (int asked = 0; asked < 3; ++asked) {
      const std::string address = host_->address("receive_new_address");
      EXPECT_TRUE(handed_out.insert(address).second) << address << " was handed out twice";
    }
    host_->synced_with(node_);
  };
  die_during(receive_while_asking, {AnyTime, WithinAWrite, AnyTime, AfterAnAnswer, AnyTime});

  for (const std::string& address : handed_out) fund(address, dice_.between(1, BLT));
  expect_the_balance();
}

TEST_F(Killed, WhilePayingItSpendsNoCoinTwiceAndGetsBackWhatWasNeverSent) {
  constexpr std::uint64_t AMOUNT = BLT / 100;
  constexpr std::uint64_t FEE = 10'000;
  const std::string payee = brimlet::keys::encode_p2pkh(Network::Regtest, {1, 2, 3});
  const std::string own = host_->address("receive_address");
  for (int coins = 0; coins < 10; ++coins) fund(own, BLT);  // Each death may hold one back.

  // What a dead program has sent is still in the mempool at the next payment, so the node refuses a coin that
  // the wallet has forgotten to be spent.
  std::uint64_t confirmed = 0;
  const auto pay = [&] {
    const Json request{{"to", payee}, {"amount", "0.01"}, {"max", false}};
    must(host_->confirm(host_->ok("send_preview", {{"req", request}})));
    ++confirmed;
    node_.mine();
  };
  die_during(pay, {AtTheBroadcast, AnyTime, WithinAWrite, AnyTime, AtARequest, AnyTime, AfterAnAnswer});

  const std::uint64_t paid = node_.balance(payee) / AMOUNT;
  EXPECT_GT(paid, confirmed);
  balance_ -= paid * (AMOUNT + FEE);
  expect_the_balance();
}

}  // namespace
