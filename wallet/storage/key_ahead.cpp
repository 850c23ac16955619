#include "wallet/storage/key_ahead.h"

#include <system_error>
#include <utility>

namespace brimlet::storage {

KeyAhead::KeyAhead(const SecretString& passphrase) : passphrase_(passphrase) {
  try {
    thread_ = std::thread([this] { derive_ahead(); });
  } catch (const std::system_error&) {
    wanted_ = false;  // Without a thread, each write derives its own key.
  }
}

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
    wanted_ = thread_.joinable();
  }
  changed_.notify_all();
  // A derivation that failed ahead, say for want of memory then, is tried again now.
  return ahead && *ahead ? std::move(*ahead) : fresh_sealing_key(passphrase_);
}

void KeyAhead::derive_ahead() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return closing_ || wanted_; });
    if (closing_) return;
    lock.unlock();
    Result<SealingKey> key = fresh_sealing_key(passphrase_);
    // The hashing leaves pieces of the passphrase in its frames, on a stack that lasts as long as the thread.
    platform::wipe_used_stack();
    lock.lock();
    ahead_ = std::move(key);
    wanted_ = false;
    changed_.notify_all();
  }
}

}  // namespace brimlet::storage
