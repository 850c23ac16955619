// Time is passed in, so that no test has to wait for a back-off, a deadline or an age.
#pragma once

#include <chrono>
#include <cstdint>
#include <stop_token>

namespace platform {

using Instant = std::chrono::steady_clock::time_point;
using Duration = std::chrono::steady_clock::duration;

/// May be used by several threads at once.
class Clock {
 public:
  virtual ~Clock() = default;

  /// Monotonic time, for deadlines.
  virtual Instant now() const = 0;
  /// Whole seconds since 1970-01-01 UTC, or 0 when the wall clock reads earlier than that.
  virtual std::uint64_t unix_now() const = 0;
  /// Returns early when `stop` is requested.
  void sleep_for(Duration duration, const std::stop_token& stop = {}) { sleep(duration, stop); }

 private:
  virtual void sleep(Duration duration, const std::stop_token& stop) = 0;
};

/// The operating system's clocks.
Clock& system_clock();

}  // namespace platform
