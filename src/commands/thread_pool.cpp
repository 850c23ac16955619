/*
 * Runs submitted tasks on threads that it starts on demand and keeps until destruction. One mutex
 * guards the queue, the count and the closing flag; tasks themselves run outside it, so they may
 * submit further tasks.
 */
#include "src/commands/thread_pool.h"

#include <system_error>

#include "platform/secret.h"
#include "src/app/panic_hook.h"

namespace brimlet::commands {

ThreadPool::~ThreadPool() {
  {
    const std::scoped_lock lock(mutex_);
    closing_ = true;
  }
  task_queued_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

bool ThreadPool::submit(std::function<void()> task) {
  const std::scoped_lock lock(mutex_);
  // Counts queued tasks as well as running ones, so two quick submissions start two threads even
  // before the first has woken.
  if (unfinished_ >= threads_.size() && threads_.size() < max_threads_) {
    try {
      threads_.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
      // With at least one thread alive the task can still wait its turn.
      if (threads_.empty()) return false;
    }
  }
  queue_.push_back(std::move(task));
  ++unfinished_;
  task_queued_.notify_one();
  return true;
}

void ThreadPool::wait_until_idle(platform::Duration longest) {
  std::unique_lock lock(mutex_);
  task_finished_.wait_for(lock, longest, [this] { return unfinished_ == 0; });
}

void ThreadPool::serve() {
  app::name_this_thread(thread_name_);
  std::unique_lock lock(mutex_);
  while (true) {
    task_queued_.wait(lock, [this] { return closing_ || !queue_.empty(); });
    // Empty after the wait means closing; while tasks remain, closing does not stop the loop.
    if (queue_.empty()) return;
    std::function<void()> task = std::move(queue_.front());
    queue_.pop_front();

    lock.unlock();
    task();
    // Destroys what the task captured before the stack is wiped and while the mutex is free.
    task = nullptr;
    platform::wipe_used_stack();  // The next task, and a search of the memory, find no secret of this one.
    lock.lock();

    --unfinished_;
    task_finished_.notify_all();
  }
}

}  // namespace brimlet::commands
