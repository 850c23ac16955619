#include "wallet/storage/disk.h"

namespace brimlet::storage {

Result<WalletLock> lock_wallet(const Path& wallet) {
  TRY(platform::create_folders(wallet.parent_path()));
  // The wallet file cannot carry the lock itself: every save puts another file in its place.
  WalletLock lock = TRY(platform::File::open_or_create(platform::with_suffix(wallet, ".lock")));
  if (!lock.try_lock()) return fail(error::WalletInUse{platform::display_path(wallet)});
  return lock;
}

Result<void> atomic_write(const Path& target, ByteView bytes) {
  TRY(platform::replace_file(target, bytes));
  return {};
}

}  // namespace brimlet::storage
