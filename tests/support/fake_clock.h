#pragma once

#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace test {

/// A clock that moves only when it is told to or slept on.
class FakeClock final : public platform::Clock {
 public:
  platform::Instant now() const override { return platform::Instant(elapsed()); }

  std::uint64_t unix_now() const override {
    return start_ + std::chrono::duration_cast<std::chrono::seconds>(elapsed()).count();
  }

  void advance(platform::Duration duration) {
    const std::scoped_lock lock(mutex_);
    elapsed_ += duration;
  }

  std::vector<platform::Duration> sleeps() const {
    const std::scoped_lock lock(mutex_);
    return sleeps_;
  }

 private:
  void sleep(platform::Duration duration, const std::stop_token& /*stop*/) override {
    const std::scoped_lock lock(mutex_);
    elapsed_ += duration;
    sleeps_.push_back(duration);
  }

  platform::Duration elapsed() const {
    const std::scoped_lock lock(mutex_);
    return elapsed_;
  }

  /// The real time, so that it agrees with a test node on the system's clock.
  const std::uint64_t start_ = platform::system_clock().unix_now();
  mutable std::mutex mutex_;
  platform::Duration elapsed_{};
  std::vector<platform::Duration> sleeps_;
};

}  // namespace test
