// The key of the wallet file's next write, derived on a thread of its own while the wallet goes on.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "wallet/storage/envelope.h"

namespace brimlet::storage {

/// A save holds the wallet's lock, and most of its time would go to deriving the key, with nothing else to
/// run beside it. So each key that is taken starts the derivation of the next, which a save can take at once.
/// Every key is still used for one write only. The keys are derived on one thread, which lasts as long as
/// this: what a derivation takes of the heap stays in that thread's heap for the next one, where a thread for
/// each key would leave it in heaps that threads started later take up. Used by one thread at a time, and
/// kept where it does not move.
class KeyAhead {
 public:
  /// Starts on the first key at once: the first save of an open wallet is as often a payment as a pass.
  explicit KeyAhead(const SecretString& passphrase);
  KeyAhead(const KeyAhead&) = delete;
  KeyAhead& operator=(const KeyAhead&) = delete;
  /// Waits for a derivation under way, whose key is then wiped unused.
  ~KeyAhead();

  /// The key derived ahead, once it is there, or one derived now when the system gave no thread or the
  /// derivation ahead failed; then the next is derived ahead.
  Result<SealingKey> take();

 private:
  void start_thread();
  void ask_for_next();
  void derive_ahead();

  const SecretString passphrase_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool wanted_ = false;  ///< A key is to be derived ahead, or is being derived.
  std::optional<Result<SealingKey>> ahead_;
  bool closing_ = false;
  std::thread thread_;  ///< Not joinable when the system gave none.
};

}  // namespace brimlet::storage
