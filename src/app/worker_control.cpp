/*
 * Keeps at most one current worker and counts its passes. Commands and workers share one mutex and
 * one condition variable, which a stop, a wake and a finished pass all notify. A stopped worker
 * stays in the list until a later start or the destructor joins its thread.
 */
#include "src/app/worker_control.h"

#include <system_error>

namespace brimlet::app {

bool WorkerControl::WorkerHandle::begin_pass() {
  const std::scoped_lock lock(control_.mutex_);
  // Tested under the mutex that stopping also takes, so no pass is counted after a stop.
  if (stopped()) return false;
  ++control_.passes_.started;
  return true;
}

void WorkerControl::WorkerHandle::finish_pass() {
  const std::scoped_lock lock(control_.mutex_);
  if (stopped()) return;  // The last pass started may be a successor's, which is not over.
  control_.passes_.completed = control_.passes_.started;
  control_.changed_.notify_all();
}

void WorkerControl::WorkerHandle::wait(platform::Duration length) {
  std::unique_lock lock(control_.mutex_);
  // A wake during a pass leaves the flag set, so the next wait returns at once.
  control_.changed_.wait_for(lock, length, [this] { return wake_ || stopped(); });
  wake_ = false;
}

WorkerControl::~WorkerControl() {
  stop();
  // Joined without the mutex, which a worker still needs to finish its pass or leave its wait.
  for (WorkerHandle& worker : workers_) worker.thread_.join();
}

platform::Result<void> WorkerControl::start(std::function<void(WorkerHandle&)> body) {
  const std::scoped_lock lock(mutex_);
  stop_locked();
  workers_.remove_if([](WorkerHandle& worker) {
    // Set after the body has returned, so joining under the mutex cannot deadlock.
    const bool ended = worker.ended_;
    if (ended) worker.thread_.join();
    return ended;
  });

  WorkerHandle& worker = workers_.emplace_back(*this);
  try {
    worker.thread_ = std::thread([&worker, body = std::move(body)] {
      body(worker);
      worker.ended_ = true;
    });
  } catch (const std::system_error& refusal) {
    workers_.pop_back();
    return platform::fail(platform::Error{refusal.what()});
  }
  running_ = &worker;
  return {};
}

void WorkerControl::stop() {
  const std::scoped_lock lock(mutex_);
  stop_locked();
}

void WorkerControl::wake() {
  const std::scoped_lock lock(mutex_);
  wake_locked();
}

void WorkerControl::await_fresh_pass(platform::Duration longest) {
  std::unique_lock lock(mutex_);
  // With pass 5 under way the target is 6: the end of pass 5 does not count, as it may have missed
  // the caller's change.
  const std::uint64_t target = passes_.started + 1;
  wake_locked();
  changed_.wait_for(lock, longest, [&] { return passes_.completed >= target || running_ == nullptr; });
}

void WorkerControl::stop_locked() {
  if (running_ == nullptr) return;
  running_->stop_.request_stop();
  running_ = nullptr;
  changed_.notify_all();
}

void WorkerControl::wake_locked() {
  if (running_ == nullptr) return;
  running_->wake_ = true;
  changed_.notify_all();
}

}  // namespace brimlet::app
