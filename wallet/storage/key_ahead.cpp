#include "wallet/storage/key_ahead.h"

#include <system_error>
#include <utility>

namespace brimlet::storage {

KeyAhead::KeyAhead(const SecretString& passphrase) : passphrase_(passphrase) { start_thread(); }

KeyAhead::~KeyAhead() {
  {
    const std::scoped_lock lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

Result<SealingKey> KeyAhead::take() {
  std::optional<Result<SealingKey>> ahead;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !wanted_; });
    ahead = std::exchange(ahead_, std::nullopt);
  }
  if (ahead && *ahead) {
    ask_for_next();
    return std::move(*ahead);
  }
  // A derivation that failed ahead, say for want of memory then, is tried again now, before the next.
  Result<SealingKey> key = fresh_sealing_key(passphrase_);
  if (thread_.joinable())
    ask_for_next();
  else
    start_thread();
  return key;
}

void KeyAhead::start_thread() {
  try {
    thread_ = std::thread([this] { derive_ahead(); });
  } catch (const std::system_error&) {
    return;  // The next write derives its own key, and tries again.
  }
  ask_for_next();
}

void KeyAhead::ask_for_next() {
  {
    const std::scoped_lock lock(mutex_);
    wanted_ = true;
  }
  changed_.notify_all();
}

void KeyAhead::derive_ahead() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return closing_ || wanted_; });
    if (closing_) return;
    lock.unlock();
    std::optional<Result<SealingKey>> key;
    try {
      key = fresh_sealing_key(passphrase_);
    } catch (...) {
      // Say for want of memory: the write that takes it derives its own key, and meets what that throws.
    }
    // The hashing leaves pieces of the passphrase in its frames, on a stack that lasts as long as the thread.
    platform::wipe_used_stack();
    lock.lock();
    ahead_ = std::move(key);
    wanted_ = false;
    changed_.notify_all();
  }
}

}  // namespace brimlet::storage
