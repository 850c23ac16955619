// The program `test-node`; README.md lists its arguments.
#include <sys/prctl.h>

#include <charconv>
#include <csignal>
#include <deque>
#include <iostream>
#include <stdexcept>

#include "tests/node/test_node.h"
#include "tests/node/unproven.h"

namespace {

using test::TestNode;
using Step = std::function<void(TestNode&)>;

constexpr std::size_t OUTPUTS_PER_TRANSACTION = 2;
/// How often a node that does not mine wakes, to forget its log of requests.
constexpr std::uint32_t IDLE_SECONDS = 60;

// Options and steps are kept apart: options shape the node before it exists, and steps act on it
// in the order given, wherever the options stood among them.
struct Plan {
  test::NodeOptions options;
  std::vector<Step> steps;
  std::optional<std::uint32_t> mine_every;
};

class Arguments {
 public:
  // The program's own name is skipped.
  Arguments(int count, char** values) : rest_(values + 1, values + count) {}

  bool empty() const { return rest_.empty(); }

  std::string text() {
    if (empty()) throw std::runtime_error("the last option lacks a value");
    std::string next = std::move(rest_.front());
    rest_.pop_front();
    return next;
  }

  template <class T = std::uint32_t>
  T number() {
    const std::string digits = text();
    T value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character that is no digit, so "12x" is caught by the look at
    // end, while 70000 for a 16-bit port comes back as an error. The string's closing zero makes
    // *end readable after the last digit.
    if (error != std::errc() || *end != '\0') throw std::runtime_error("not a number in range: " + digits);
    return value;
  }

 private:
  std::deque<std::string> rest_;
};

brimlet::Network network_named(const std::string& name) {
  using enum brimlet::Network;
  for (const brimlet::Network network : {Regtest, Testnet, Mainnet})
    if (name_of(network) == name) return network;
  throw std::runtime_error("unknown network " + name);
}

template <class Pool>
Step traffic(std::uint32_t blocks, std::size_t outputs) {
  return [=](TestNode& node) {
    for (std::uint32_t block = 0; block < blocks; ++block) {
      // Five outputs make transactions of 2, 2 and 1.
      for (std::size_t made = 0; made < outputs; made += OUTPUTS_PER_TRANSACTION)
        node.inject(test::foreign_transaction<Pool>(std::min(outputs - made, OUTPUTS_PER_TRANSACTION)));
      node.mine();
    }
  };
}

Step read_step(const std::string& option, Arguments& arguments) {
  if (option == "--mine" || option == "--mine-to") {
    const std::string miner = option == "--mine" ? "" : arguments.text();
    // The capture reads the number now, while the arguments are at hand; the step itself runs only
    // when the node exists.
    return [miner, blocks = arguments.number()](TestNode& node) { node.mine(blocks, miner); };
  }
  if (option == "--pay") {
    const std::string address = arguments.text();
    const auto zats = arguments.number<std::uint64_t>();
    return [=, memo = arguments.text()](TestNode& node) { node.pay(address, zats, memo); };
  }
  if (option == "--traffic") {
    const std::string pool = arguments.text();
    // Read in a statement of its own, as the order in which a call's arguments are evaluated is
    // not fixed, and each reading takes from the front of the list.
    const std::uint32_t blocks = arguments.number();
    if (pool == zcash::Sapling::NAME) return traffic<zcash::Sapling>(blocks, arguments.number());
    if (pool == zcash::Orchard::NAME) return traffic<zcash::Orchard>(blocks, arguments.number());
    throw std::runtime_error("unknown pool " + pool);
  }
  throw std::runtime_error("unknown option " + option + "; see tests/node/README.md");
}

Plan read_plan(Arguments arguments) {
  Plan plan;
  while (!arguments.empty()) {
    const std::string option = arguments.text();
    if (option == "--network") {
      plan.options.network = network_named(arguments.text());
    } else if (option == "--nu1") {
      plan.options.nu1 = arguments.number();
    } else if (option == "--nu2") {
      plan.options.nu2 = arguments.number();
    } else if (option == "--port") {
      plan.options.port = arguments.number<std::uint16_t>();
    } else if (option == "--cookie") {
      plan.options.cookie_path = arguments.text();
    } else if (option == "--mine-every") {
      plan.mine_every = arguments.number();
    } else {
      plan.steps.push_back(read_step(option, arguments));
    }
  }
  return plan;
}

void run(const Plan& plan) {
  // Blocked before any thread exists, so that they reach only the wait below and the node ends in good order.
  sigset_t endings;
  sigemptyset(&endings);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&endings, signal);
  pthread_sigmask(SIG_BLOCK, &endings, nullptr);
  // The kernel sends SIGTERM when the parent dies, so the node does not outlive the program that
  // started it.
  prctl(PR_SET_PDEATHSIG, SIGTERM);

  TestNode node(plan.options);
  for (const Step& step : plan.steps) step(node);
  // Printed after the steps, so whoever reads the URL finds the chain prepared; flushed, since a
  // pipe would hold the line back.
  std::cout << node.url() << '\n' << std::flush;

  const timespec pause{.tv_sec = plan.mine_every.value_or(IDLE_SECONDS)};
  // Gives -1 when the pause runs out and the signal's number when one is waiting, even if it came
  // during the steps. Leaving the loop then destroys the node.
  while (sigtimedwait(&endings, nullptr, &pause) < 0) {
    if (plan.mine_every) node.mine();
    node.clear_requests();
  }
}

}  // namespace

int main(int count, char** values) {
  // Bad arguments and failed steps both end in the handler, with 1 as the exit code; an ending by
  // signal gives 0.
  try {
    run(read_plan({count, values}));
    return 0;
  } catch (const std::exception& failure) {
    std::cerr << "test-node: " << failure.what() << '\n';
    return 1;
  }
}
