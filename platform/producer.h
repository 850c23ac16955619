#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>

#include "platform/kept_threads.h"

namespace platform {

/// Makes values on a thread of its own, a bounded number ahead of the one thread that takes them. The thread
/// is kept for the producers that come later.
template <class T>
class Producer {
 public:
  /// Gives the next value, or nothing at the end. Should return soon once its argument asks it to stop.
  using Make = std::function<std::optional<T>(const std::stop_token&)>;

  Producer(std::size_t capacity, Make make) : capacity_(capacity) {
    run_on_kept_thread(
        [this, make = std::move(make), stop = stop_.get_token()]() mutable { run(std::move(make), stop); },
        [this] {
          const std::scoped_lock lock(mutex_);
          ended_ = true;
          changed_.notify_all();
        });
  }
  Producer(const Producer&) = delete;
  Producer& operator=(const Producer&) = delete;
  /// Stops the making and waits for it to end.
  ~Producer() {
    stop_.request_stop();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ended_; });
  }

  /// Waits for the next value; nothing after the last, or once `stop` is requested. An exception that ended
  /// the making is thrown here, in its turn.
  std::optional<T> next(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, stop, [this] { return !ready_.empty() || ended_; });
    if (stop.stop_requested()) return std::nullopt;
    if (ready_.empty()) {
      if (exception_) std::rethrow_exception(exception_);
      return std::nullopt;
    }
    std::optional<T> value = std::move(ready_.front());
    ready_.pop_front();
    changed_.notify_all();
    return value;
  }

 private:
  void run(Make make, const std::stop_token& stop) noexcept {
    std::exception_ptr exception;
    try {
      while (std::optional<T> value = make(stop))
        if (!hand_over(std::move(*value), stop)) break;
    } catch (...) {
      exception = std::current_exception();
    }
    // What it holds goes while the producer still stands, which it may not once it has ended.
    make = nullptr;
    const std::scoped_lock lock(mutex_);
    exception_ = exception;
  }

  bool hand_over(T value, const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, stop, [this] { return ready_.size() < capacity_; });
    if (stop.stop_requested()) return false;
    ready_.push_back(std::move(value));
    changed_.notify_all();
    return true;
  }

  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::deque<T> ready_;
  bool ended_ = false;  ///< Once set, the making touches this no more, but to unlock `mutex_`.
  std::exception_ptr exception_;
  std::stop_source stop_;
};

}  // namespace platform
