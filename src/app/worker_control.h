// What the commands and the "wallet-sync" thread tell each other: stop, wake up, a pass began, a pass ended.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <stop_token>
#include <thread>

#include "platform/clock.h"
#include "platform/result.h"

namespace brimlet::app {

/// Its one mutex is the last in the lock order.
class WorkerControl {
 public:
  /// A worker's own end of the control.
  class WorkerHandle {
   public:
    explicit WorkerHandle(WorkerControl& control) : control_(control) {}

    bool stopped() const { return stop_.stop_requested(); }
    std::stop_token stop_token() const { return stop_.get_token(); }
    /// Counts a pass as started, unless the worker has been told to stop.
    bool begin_pass();
    void finish_pass();
    /// Ends early on a stop or a wake, also on a wake that came since the last wait.
    void wait(platform::Duration length);

   private:
    friend WorkerControl;

    WorkerControl& control_;
    std::stop_source stop_;
    std::atomic<bool> ended_ = false;
    bool wake_ = false;
    std::thread thread_;
  };

  WorkerControl() = default;
  WorkerControl(const WorkerControl&) = delete;
  WorkerControl& operator=(const WorkerControl&) = delete;
  /// Stops the running worker and waits for the threads of all workers.
  ~WorkerControl();

  /// Runs `body` on a new thread in place of the running worker. Fails when the system has no thread to give.
  platform::Result<void> start(std::function<void(WorkerHandle&)> body);
  /// Does not wait for the worker to end, so it may be called with the wallet's lock held.
  void stop();
  void wake();
  /// Wakes the worker and waits until a pass that began after this call has ended, the worker is gone or
  /// `longest` has passed.
  void await_fresh_pass(platform::Duration longest);

 private:
  struct PassCounter {
    std::uint64_t started = 0;
    std::uint64_t completed = 0;
  };

  void stop_locked();
  void wake_locked();

  std::mutex mutex_;
  std::condition_variable changed_;
  PassCounter passes_;
  std::list<WorkerHandle> workers_;  ///< The running one, and stopped ones whose threads are not joined yet.
  WorkerHandle* running_ = nullptr;
};

}  // namespace brimlet::app
