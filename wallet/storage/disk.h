// Keeps a wallet open in one place at a time, and its file whole through a crash.
#pragma once

#include "wallet/error.h"
#include "wallet/folders.h"

namespace brimlet::storage {

/// The open lock file: to hold it is to hold the lock.
using WalletLock = platform::File;

/// Locks the file beside `wallet`, which need not exist yet. Fails with WalletInUse while any other holder
/// has the lock, in this process or another.
Result<WalletLock> lock_wallet(const Path& wallet);

/// Replaces `target` so that a crash leaves its old content or the new, never a mixture.
Result<void> atomic_write(const Path& target, ByteView bytes);

}  // namespace brimlet::storage
