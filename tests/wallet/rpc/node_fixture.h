#pragma once

#include <fmt/core.h>

#include "tests/node/test_node.h"
#include "tests/support/fake_clock.h"
#include "tests/support/results.h"
#include "wallet/rpc/client.h"

namespace test {

/// A Regtest node, and clients of it that wait on a fake clock.
class NodeFixture : public testing::Test {
 protected:
  using NodeMode = brimlet::rpc::NodeMode;

  brimlet::rpc::Rpc client(NodeMode mode = NodeMode::OwnNode) {
    return must(brimlet::rpc::Rpc::create(node.rpc_config(mode), clock, stop.get_token()));
  }

  /// The next call of `method` has this JSON text as its result.
  void answer(const std::string& method, const std::string& json) {
    node.fail(method, fault::RpcResult{json});
  }

  /// How many calls each request held, since this was last asked.
  std::vector<std::size_t> request_sizes() {
    std::vector<std::size_t> sizes;
    for (const Request& request : node.requests()) sizes.push_back(request.calls.size());
    node.clear_requests();
    return sizes;
  }

  FakeClock clock;
  std::stop_source stop;
  TestNode node;
};

}  // namespace test
