// The key of the wallet file's next write, derived on a thread of its own while the wallet goes on.
#pragma once

#include <future>

#include "wallet/storage/envelope.h"

namespace brimlet::storage {

/// A save holds the wallet's lock, and most of its time would go to deriving the key, with nothing else to
/// run beside it. So each key that is taken starts the derivation of the next, which a save can take at once.
/// Every key is still used for one write only. Used by one thread at a time.
class KeyAhead {
 public:
  explicit KeyAhead(const SecretString& passphrase) : passphrase_(passphrase) {}
  KeyAhead(const KeyAhead&) = delete;
  KeyAhead& operator=(const KeyAhead&) = delete;
  /// Waits for a derivation under way, whose key is then wiped unused.
  ~KeyAhead() = default;

  /// The key derived ahead, once it is there, or one derived now when none is under way.
  Result<SealingKey> take();

 private:
  void start_next();

  const SecretString passphrase_;
  std::future<Result<SealingKey>> next_;  ///< Not valid while nothing is being derived.
};

}  // namespace brimlet::storage
