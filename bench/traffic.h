// A chain of foreign traffic served over HTTP by a test-node process, and the least that the pool crates take
// for its cryptography on one thread.
#pragma once

#include <fmt/core.h>
#include <sched.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/harness.h"
#include "tests/support/results.h"
#include "wallet/rpc/client.h"
#include "wallet/sapling/fetch.h"
#include "wallet/sapling/trial_decryption.h"

namespace bench {

class NodeProcess {
 public:
  explicit NodeProcess(const std::string& arguments)
      : output_(popen(fmt::format("echo $$; exec '{}' {}", TEST_NODE_PROGRAM, arguments).c_str(), "r")) {
    char url[100] = {};
    platform::invariant(output_ != nullptr && std::fscanf(output_, "%d %99s", &pid_, url) == 2,
                        "test-node did not start");
    config = must(brimlet::rpc::RpcConfig::custom(fmt::format("{}/public", url)));
  }
  NodeProcess(const NodeProcess&) = delete;
  NodeProcess& operator=(const NodeProcess&) = delete;
  ~NodeProcess() {
    kill(pid_, SIGTERM);
    pclose(output_);
  }

  /// Moves the node off the measured cores, as a node on a computer of its own would be, where there is a
  /// core to spare. Answers whether it did.
  bool take_a_core_of_its_own() const {
    const std::optional<int> core = spare_core();
    if (!core) return false;
    cpu_set_t cores;
    CPU_ZERO(&cores);
    CPU_SET(*core, &cores);
    bool moved = true;  // Each of its threads, which have started by the time it prints its address.
    for (const auto& thread : std::filesystem::directory_iterator(fmt::format("/proc/{}/task", pid_)))
      moved = sched_setaffinity(std::stoi(thread.path().filename()), sizeof cores, &cores) == 0 && moved;
    return moved;
  }

  brimlet::rpc::Rpc client() const {
    return must(brimlet::rpc::Rpc::create(config, platform::system_clock()));
  }

  brimlet::rpc::RpcConfig config;

 private:
  std::FILE* output_;
  pid_t pid_ = 0;
};

/// The arguments of a test-node that mines `blocks` blocks of `outputs` foreign outputs after the payments of
/// its first block.
template <class Pool>
std::string traffic_arguments(const std::string& payments, std::uint32_t blocks, std::size_t outputs) {
  return fmt::format("--nu1 1{} --mine 1 --traffic {} {} {}", payments, Pool::NAME, blocks, outputs);
}

/// What one thread takes for the cryptography alone of the blocks `first` to `last`: trial decryption with
/// both keys, and a tree hash, for each output. Answers the seconds and the number of outputs.
template <class Pool>
std::pair<double, std::size_t> floor_seconds(const NodeProcess& node,
                                             const brimlet::viewkey::ViewingKeys& keys, std::uint32_t first,
                                             std::uint32_t last) {
  const auto& ivks = keys.of<Pool>().ivks();
  const std::vector wallet_keys{ivks.at(0).key, ivks.at(1).key};
  const brimlet::rpc::Rpc client = node.client();
  brimlet::sapling::BlockFetcher fetcher(first, last);
  std::size_t count = 0;
  double seconds = 0;
  while (const auto batch = fetcher.fetch_blocks(client)) {
    platform::invariant(!batch->failure, "the node failed");
    const auto outputs = brimlet::sapling::outputs_in<Pool>(batch->blocks);
    count += outputs.size();
    seconds += seconds_of([&] {
      platform::invariant(Pool::decrypt(wallet_keys, outputs, zcash::Threads::Caller).empty(),
                          "foreign traffic opened");
      platform::Bytes32 parent = Pool::empty_leaf();
      for (const auto* output : outputs) parent = Pool::combine(0, parent, output->commitment);
    });
  }
  return {seconds, count};
}

}  // namespace bench
