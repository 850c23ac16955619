#include "src/app/save_writer.h"

#include <exception>
#include <optional>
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
  if (save && !hand_over(save, std::nullopt)) std::ignore = std::move(save).write();
}

Result<void> SaveWriter::write_now(wallet::PendingSave save) {
  if (!save) return std::move(save).write();
  std::promise<Result<void>> answer;
  std::future<Result<void>> answered = answer.get_future();
  if (!hand_over(save, std::move(answer))) return std::move(save).write();
  return answered.get();
}

bool SaveWriter::hand_over(wallet::PendingSave& save, std::optional<std::promise<Result<void>>> answer) {
  {
    const std::scoped_lock lock(mutex_);
    // Once closing, the thread may have served its last save already.
    if (closing_) return false;
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread([this] { serve(); });
      } catch (const std::system_error&) {
        return false;
      }
    }
    queue_.push_back({std::move(save), std::move(answer)});
  }
  queued_.notify_all();
  return true;
}

void SaveWriter::serve() {
  name_this_thread("save-writer");
  std::unique_lock lock(mutex_);
  while (true) {
    queued_.wait(lock, [this] { return closing_ || !queue_.empty(); });
    if (queue_.empty()) return;
    Queued queued = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    std::optional<Result<void>> written;
    std::exception_ptr thrown;
    try {
      written = std::move(queued.save).write();
    } catch (...) {
      thrown = std::current_exception();
    }
    // The one who waits meets what the save did as if it had been written on its own thread. Else a failure
    // is the order's to remember: the wallet's next pass saves again.
    if (queued.answer && thrown)
      queued.answer->set_exception(thrown);
    else if (queued.answer)
      queued.answer->set_value(std::move(*written));
    else if (thrown)
      panic_hook(thrown);
    lock.lock();
  }
}

}  // namespace brimlet::app
