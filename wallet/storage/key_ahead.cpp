#include "wallet/storage/key_ahead.h"

#include <optional>
#include <system_error>

namespace brimlet::storage {

Result<SealingKey> KeyAhead::take() {
  std::optional<Result<SealingKey>> ahead;
  if (next_.valid()) ahead = next_.get();
  // A derivation that failed ahead, say for want of memory then, is tried again now.
  Result<SealingKey> key = ahead && *ahead ? std::move(*ahead) : fresh_sealing_key(passphrase_);
  start_next();
  return key;
}

void KeyAhead::start_next() {
  try {
    next_ = std::async(std::launch::async, [this] {
      Result<SealingKey> key = fresh_sealing_key(passphrase_);
      // The hashing leaves pieces of the passphrase in its frames, and the thread's stack outlives the
      // thread.
      platform::wipe_used_stack();
      return key;
    });
  } catch (const std::system_error&) {
    next_ = {};  // Without a thread, the next write derives its own key.
  }
}

}  // namespace brimlet::storage
