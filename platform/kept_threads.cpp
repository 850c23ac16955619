#include "platform/kept_threads.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/secret.h"

namespace platform {
namespace {

struct Job {
  std::function<void()> work;
  std::function<void()> done;
};

class KeptThreads {
 public:
  void run(Job job) {
    {
      const std::scoped_lock lock(mutex_);
      // Each job queued is taken by a thread that waits, so one more job needs one more of them.
      if (waiting_ > jobs_.size()) {
        jobs_.push_back(std::move(job));
        queued_.notify_one();
        return;
      }
    }
    std::thread([this, job = std::move(job)]() mutable { serve(job); }).detach();
  }

 private:
  /// Runs `job`, then each one queued after it, in its place.
  void serve(Job& job) {
    while (true) {
      job.work();
      job.work = nullptr;
      wipe_used_stack();  // Neither the next job nor a search of the memory finds what this one held.
      std::unique_lock lock(mutex_);
      ++waiting_;
      job.done();
      job.done = nullptr;
      queued_.wait(lock, [this] { return !jobs_.empty(); });
      --waiting_;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
  }

  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<Job> jobs_;
  std::size_t waiting_ = 0;  ///< Threads that wait for a job, or are about to.
};

}  // namespace

void run_on_kept_thread(std::function<void()> work, std::function<void()> done) {
  // Never destroyed: its threads wait on it until the process ends.
  static auto* const threads = new KeptThreads;
  threads->run(Job{std::move(work), std::move(done)});
}

}  // namespace platform
