// The key of the wallet file's next write, derived on a thread of its own while the wallet goes on.
#pragma once

#include <future>

#include "wallet/storage/envelope.h"

namespace brimlet::storage {

/// A save holds the wallet's lock, and most of its time would go to deriving the key, with nothing else to
/// run beside it. So each key that is taken starts the derivation of the next, which a save can take at once.
/// Every key is still used for one write only. Used by one thread at a time, and kept where it does not move.
class KeyAhead {
 public:
  /// Starts on the first key at once: the first save of an open wallet is as often a payment as a pass.
  explicit KeyAhead(const SecretString& passphrase) : passphrase_(passphrase) { start_next(); }
  KeyAhead(const KeyAhead&) = delete;
  KeyAhead& operator=(const KeyAhead&) = delete;
  /// Waits for a derivation under way, whose key is then wiped unused.
  ~KeyAhead() = default;

  /// The key derived ahead, once it is there, or one derived now when none is under way or it failed.
  Result<SealingKey> take();

 private:
  void start_next();

  const SecretString passphrase_;
  std::future<Result<SealingKey>> next_;  ///< Not valid while nothing is being derived.
};

}  // namespace brimlet::storage
