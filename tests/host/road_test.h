#pragma once

#include "tests/host/home.h"
#include "tests/host/host_process.h"

namespace test {

/// The whole program on an empty computer, beside a Regtest node.
class RoadTest : public testing::Test {
 protected:
  explicit RoadTest(const NodeOptions& options = {.height = 3}) : node_(options) {}

  void restart() {
    EXPECT_EQ(host_->quit(), 0);
    host_.emplace();
  }

  Home home_;
  TestNode node_;
  std::optional<HostProcess> host_{std::in_place};
};

/// A private key for the test networks, in the wallet import format.
inline constexpr const char* TEST_WIF = "cW98tdoAv5DC1wu1ZNuuvJ2rjXgSoqGcxVibwrwidBi1APAjDqpt";

}  // namespace test
