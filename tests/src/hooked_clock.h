#pragma once

#include <atomic>

#include "platform/clock.h"
#include "platform/panic.h"

namespace test {

/// The system's clock, through which a test watches and disturbs the threads that use it. It skips
/// back-offs, which are the only sleeps of a second or more.
class HookedClock final : public platform::Clock {
 public:
  platform::Instant now() const override {
    platform::invariant(!broken, "the clock is broken");
    return platform::system_clock().now();
  }

  std::uint64_t unix_now() const override { return platform::system_clock().unix_now() + seconds_ahead; }

  std::atomic<bool> broken = false;
  std::atomic<std::uint64_t> seconds_ahead = 0;
  /// Counts up while a thread waits for the wallet's lock.
  std::atomic<int> sleeps = 0;

 private:
  void sleep(platform::Duration duration, const std::stop_token& stop) override {
    ++sleeps;
    if (duration < std::chrono::seconds(1)) platform::system_clock().sleep_for(duration, stop);
  }
};

}  // namespace test
