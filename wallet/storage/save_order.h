// The writes of one wallet's file, which may run at once on several threads, kept in the order of the states
// that they hold.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "wallet/storage/disk.h"
#include "wallet/storage/envelope.h"

namespace brimlet::storage {

/// A sync pass writes the wallet's file after it has let the wallet's lock go, so a command may save while
/// that write is under way. Each body is numbered as it is taken, under the wallet's lock, and a write puts
/// its file in place only when no body taken after its own is there already: an older state never replaces
/// a newer one. Each write goes to a temporary file of its own and is renamed over the old, so a kill at any
/// moment leaves the last file put in place whole.
class SaveOrder {
 public:
  /// The number of a body that is being taken; under the wallet's lock.
  std::uint64_t take_number();
  /// Encrypts the body numbered `number` where it stands, and writes it. Succeeds without writing when a
  /// later body is in place.
  Result<void> write(std::uint64_t number, const Path& path, Network network, SealingKey sealing,
                     SecretString body);
  /// The size of the last body written, which the next is likely to be near.
  std::size_t last_body_size() const { return last_body_size_; }
  /// Whether the last write to fail has had no later one put in place since.
  bool behind();

  /// A body that was taken and will not be in place, unless a later one is.
  void record_failure(std::uint64_t number);

  /// Counts a write that is yet to come, which `wait_until_written` waits for.
  void expect_write();
  void expected_write_done();
  void wait_until_written();

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  std::uint64_t taken_ = 0;
  std::uint64_t in_place_ = 0;
  std::uint64_t failed_ = 0;  ///< The latest number whose write failed.
  std::uint32_t expected_ = 0;
  std::atomic<std::size_t> last_body_size_ = 0;
};

/// Holds the lock of a wallet's file and the order of its writes. The file is free for another to open once
/// this has gone and the last pending write has ended.
class SaveLine {
 public:
  explicit SaveLine(WalletLock lock) : order_(std::make_shared<SaveOrder>()), lock_(std::move(lock)) {}
  SaveLine(SaveLine&&) noexcept = default;
  SaveLine& operator=(SaveLine&& other) noexcept {
    wait();
    order_ = std::move(other.order_);
    lock_ = std::move(other.lock_);
    return *this;
  }
  ~SaveLine() { wait(); }

  SaveOrder* operator->() const { return order_.get(); }
  const std::shared_ptr<SaveOrder>& shared() const { return order_; }

 private:
  void wait() {
    if (order_) order_->wait_until_written();
  }

  std::shared_ptr<SaveOrder> order_;
  WalletLock lock_;
};

}  // namespace brimlet::storage
