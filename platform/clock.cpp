/*
 * Implements the clock interface on the operating system: the steady clock for deadlines, the
 * system clock for dates, and a sleep that a stop token can cut short. One instance, created on
 * first use, serves all callers.
 */
#include "platform/clock.h"

#include <condition_variable>
#include <mutex>

namespace platform {
namespace {

class SystemClock final : public Clock {
 public:
  Instant now() const override { return std::chrono::steady_clock::now(); }

  std::uint64_t unix_now() const override {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
    return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
  }

 private:
  void sleep(Duration duration, const std::stop_token& stop) override {
    std::mutex mutex;
    std::unique_lock lock(mutex);
    // The predicate is never true, so a spurious wake-up goes back to waiting and only the timeout
    // or a stop request ends it. The mutex is local because it guards no data; the wait merely
    // needs a lock.
    std::condition_variable_any().wait_for(lock, stop, duration, [] { return false; });
  }
};

}  // namespace

Clock& system_clock() {
  static SystemClock clock;
  return clock;
}

}  // namespace platform
