// Writes the wallet saves that a command has staged, once the command has answered, and those of the sync
// passes.
#pragma once

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "wallet/wallet/wallet.h"

namespace brimlet::app {

/// A payment's record of its broadcast takes a whole save, which would otherwise keep the answer back. The
/// saves are written in the order given, on a thread of its own, with no lock held: a wallet that is closed
/// meanwhile waits for them before it lets its file go, and a failed one makes the next sync pass save again.
class SaveWriter {
 public:
  SaveWriter() = default;
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;
  /// Writes what is left.
  ~SaveWriter();

  /// Writes `save` here and now when the system gives no thread, or once the writer is closing.
  void write_later(wallet::PendingSave save);

  /// Writes `save` on the same thread, after those handed over before it, and answers as its `write` does.
  /// What a save takes of the heap stays in that one thread's heap, for the next save to take again, where
  /// each sync worker's thread would leave it in a heap of its own once the wallet is locked. Writes here and
  /// now when the system gives no thread, or once the writer is closing.
  Result<void> write_now(wallet::PendingSave save);

 private:
  struct Queued {
    wallet::PendingSave save;
    /// Of a save that somebody waits for.
    std::optional<std::promise<Result<void>>> answer;
  };

  /// False when it writes nothing: `save` is still the caller's.
  bool hand_over(wallet::PendingSave& save, std::optional<std::promise<Result<void>>> answer);
  void serve();

  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<Queued> queue_;
  bool closing_ = false;
  std::thread thread_;
};

}  // namespace brimlet::app
