/*
 * Numbers each body, seals it into a temporary file without the lock, then takes the lock to
 * compare numbers and rename, so slow writes overlap but replacements do not.
 */
#include "wallet/storage/save_order.h"

#include <algorithm>
#include <string>

namespace brimlet::storage {

std::uint64_t SaveOrder::take_number() {
  const std::scoped_lock lock(mutex_);
  return ++taken_;
}

Result<void> SaveOrder::write(std::uint64_t number, const Path& path, Network network, SealingKey sealing,
                              SecretString body) {
  const auto failed = [&](WalletError failure) -> Result<void> {
    record_failure(number);
    return fail(std::move(failure));
  };
  last_body_size_ = body.size();
  const std::span bytes(reinterpret_cast<std::uint8_t*>(body.data()), body.size());
  const Result<Path> temporary =
      write_sealed_beside(path, "-" + std::to_string(number), network, std::move(sealing), bytes);
  body.clear();
  if (!temporary) return failed(temporary.error());

  const std::scoped_lock lock(mutex_);
  // If 5 is in place when 4 finishes, the file of 4 is dropped and its write still succeeds.
  if (number < in_place_) {
    std::ignore = platform::remove_file(*temporary);
    return {};
  }
  if (const auto renamed = platform::put_in_place(*temporary, path); !renamed) {
    // Set directly because `record_failure` would lock the mutex already held here.
    failed_ = std::max(failed_, number);
    return fail(renamed.error());
  }
  in_place_ = number;
  return {};
}

void SaveOrder::record_failure(std::uint64_t number) {
  const std::scoped_lock lock(mutex_);
  failed_ = std::max(failed_, number);
}

bool SaveOrder::behind() {
  const std::scoped_lock lock(mutex_);
  return failed_ > in_place_;
}

// Each call needs one `expected_write_done`, even after a failed write, or SaveLine's destructor
// waits forever.
void SaveOrder::expect_write() {
  const std::scoped_lock lock(mutex_);
  ++expected_;
}

void SaveOrder::expected_write_done() {
  const std::scoped_lock lock(mutex_);
  --expected_;
  done_.notify_all();
}

void SaveOrder::wait_until_written() {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return expected_ == 0; });
}

}  // namespace brimlet::storage
