#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock.h"

namespace brimlet::commands {

/// Starts a thread whenever a task finds none idle, up to a limit; beyond that, tasks wait their turn.
class ThreadPool {
 public:
  ThreadPool(const char* thread_name, std::size_t max_threads)
      : thread_name_(thread_name), max_threads_(max_threads) {}
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;
  /// Runs the tasks that are left.
  ~ThreadPool();

  /// False, and the task is dropped, when the pool has no thread and the system gives it none.
  [[nodiscard]] bool submit(std::function<void()> task);
  void wait_until_idle(platform::Duration longest);

 private:
  void serve();

  const char* const thread_name_;
  const std::size_t max_threads_;

  std::mutex mutex_;
  std::condition_variable task_queued_;
  std::condition_variable task_finished_;
  std::deque<std::function<void()>> queue_;
  std::size_t unfinished_ = 0;  ///< Tasks queued or running.
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace brimlet::commands
