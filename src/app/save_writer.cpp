#include "src/app/save_writer.h"

#include <system_error>

#include "src/app/panic_hook.h"

namespace brimlet::app {

SaveWriter::~SaveWriter() {
  {
    const std::scoped_lock lock(mutex_);
    closing_ = true;
  }
  queued_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SaveWriter::write_later(wallet::PendingSave save) {
  if (!save) return;
  {
    const std::scoped_lock lock(mutex_);
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread([this] { serve(); });
      } catch (const std::system_error&) {
        std::ignore = std::move(save).write();
        return;
      }
    }
    queue_.push_back(std::move(save));
  }
  queued_.notify_all();
}

void SaveWriter::serve() {
  name_this_thread("save-writer");
  std::unique_lock lock(mutex_);
  while (true) {
    queued_.wait(lock, [this] { return closing_ || !queue_.empty(); });
    if (queue_.empty()) return;
    wallet::PendingSave save = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    try {
      // A failure is the order's to remember: the wallet's next pass saves again.
      std::ignore = std::move(save).write();
    } catch (...) {
      panic_hook(std::current_exception());
    }
    lock.lock();
  }
}

}  // namespace brimlet::app
