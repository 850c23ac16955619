// Threads that are started once and kept for the jobs that come after.
#pragma once

#include <functional>

namespace platform {

/// Runs `job` on a thread of this process's own that waits for one, or on a new one when none waits; once
/// the job is done the thread waits for the next. The C library gives each new thread a heap of its own,
/// which keeps some of what was freed in it, so a job that came again and again on a new thread would leave
/// that room in heaps that threads started later take up and grow. Throws std::system_error when the system
/// gives no thread.
void run_on_kept_thread(std::function<void()> job);

}  // namespace platform
