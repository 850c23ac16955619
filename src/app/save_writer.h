// Writes the wallet saves that a command has staged, once the command has answered.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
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

  /// Writes `save` here and now when the system gives no thread.
  void write_later(wallet::PendingSave save);

 private:
  void serve();

  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<wallet::PendingSave> queue_;
  bool closing_ = false;
  std::thread thread_;
};

}  // namespace brimlet::app
