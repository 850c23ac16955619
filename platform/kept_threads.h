// Threads that are started once and kept for the jobs that come after.
#pragma once

#include <functional>

namespace platform {

/// Runs `work` on a thread of this process's own that waits for a job, or on a new one when none waits, and
/// then `done`, once the thread counts as waiting again: an owner that hears from `done` and at once asks for
/// the next job is served by the same thread. The C library gives each new thread a heap of its own, which
/// keeps some of what was freed in it, so a job that came again and again on a new thread would leave that
/// room in heaps that threads started later take up and grow. Neither may throw. `done` runs under the lock
/// of the threads that wait, so it must be short and must not ask for a job itself nor wait for one that
/// may. The thread's stack is wiped after each job, as it would have been had the thread ended. Throws
/// std::system_error when the system gives no thread, or std::bad_alloc; then neither runs.
void run_on_kept_thread(std::function<void()> work, std::function<void()> done);

}  // namespace platform
