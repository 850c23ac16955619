#include "platform/kept_threads.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {
namespace {

class KeptThreads {
 public:
  void run(std::function<void()> job) {
    {
      const std::scoped_lock lock(mutex_);
      // Each job waiting is taken by a thread that waits, so one more job needs one more of them.
      if (waiting_ > jobs_.size()) {
        jobs_.push_back(std::move(job));
        queued_.notify_one();
        return;
      }
    }
    std::thread([this, job = std::move(job)]() mutable {
      job();
      job = nullptr;
      serve();
    }).detach();
  }

 private:
  void serve() {
    std::unique_lock lock(mutex_);
    while (true) {
      ++waiting_;
      queued_.wait(lock, [this] { return !jobs_.empty(); });
      --waiting_;
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      job = nullptr;
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::function<void()>> jobs_;
  std::size_t waiting_ = 0;  ///< Threads that wait for a job.
};

}  // namespace

void run_on_kept_thread(std::function<void()> job) {
  // Never destroyed: its threads wait on it until the process ends.
  static auto* const threads = new KeptThreads;
  threads->run(std::move(job));
}

}  // namespace platform
