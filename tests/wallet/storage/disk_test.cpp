/*
 * Checks the wallet lock and the atomic file write against the real file system, in temporary
 * folders. Whatever would kill or cripple the process, such as SIGKILL or a file size limit, runs
 * in the child process of a death test, and the parent then looks at what is left on disk.
 */
#include "wallet/storage/disk.h"

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>
#include <set>

#include "tests/support/results.h"
#include "tests/support/sandbox.h"

namespace brimlet::storage {
namespace {

namespace fs = std::filesystem;
using platform::bytes_of;
using testing::ElementsAre;
using testing::ExitedWithCode;

std::set<std::string> names_in(const Path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// A lock that is obtained here is given up again on return, so asking does not keep the wallet
// busy.
bool is_in_use(const Path& wallet) {
  const Result<WalletLock> lock = lock_wallet(wallet);
  const auto* in_use = lock ? nullptr : lock.error().as<error::WalletInUse>();
  return in_use != nullptr && in_use->path == wallet;
}

TEST(WalletLock, HasOneHolderAtATime) {
  const test::TempDir root;
  const Path wallet = root / "new/folder/mainnet.wallet";
  {
    const WalletLock lock = must(lock_wallet(wallet));
    EXPECT_THAT(names_in(wallet.parent_path()), ElementsAre("mainnet.wallet.lock"));
    // The write replaces the wallet file itself; the lock lives in the separate .lock file and so
    // survives a save.
    must(atomic_write(wallet, bytes_of("a save does not loosen it")));
    EXPECT_TRUE(is_in_use(wallet));
    // Asks again from a second process, which reports through its exit code.
    EXPECT_EXIT(_exit(is_in_use(wallet) ? 0 : 1), ExitedWithCode(0), "");
  }
  EXPECT_THAT(lock_wallet(wallet), Succeeds());
}

TEST(WalletLock, IsFreeOnceItsHolderIsKilled) {
  const test::TempDir folder;
  const auto die_holding_it = [&] {
    const WalletLock lock = must(lock_wallet(folder / "w"));
    // SIGKILL runs no destructors, so the lock must be released by the system when the process
    // ends.
    std::raise(SIGKILL);
  };
  EXPECT_EXIT(die_holding_it(), testing::KilledBySignal(SIGKILL), "");
  EXPECT_THAT(lock_wallet(folder / "w"), Succeeds());
}

TEST(AtomicWrite, LeavesOnlyTheTargetAndOnlyForItsOwner) {
  const test::TempDir root;
  const Path target = root / "new/folder/file";
  must(atomic_write(target, bytes_of("the longer old content")));
  // Wide permissions and longer old content would show through if the old file were reused or its
  // mode copied.
  fs::permissions(target, fs::perms::all);
  must(atomic_write(target, bytes_of("new")));
  EXPECT_EQ(test::read_text(target), "new");
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_THAT(names_in(target.parent_path()), ElementsAre("file"));
}

TEST(AtomicWrite, LosesNothingWhenTheDiskFillsPartWay) {
  const test::TempDir folder;
  must(atomic_write(folder / "file", bytes_of("old")));
  const auto write_past_the_limit = [&] {
    const rlimit limit{.rlim_cur = 1000, .rlim_max = 1000};
    // With the signal ignored, a write beyond 1000 bytes returns an error instead of killing the
    // process, so atomic_write gets to handle it.
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
    const Result<void> written = atomic_write(folder / "file", Bytes(5000));
    _exit(!written && written.error().is<error::Io>() ? 0 : 1);
  };
  EXPECT_EXIT(write_past_the_limit(), ExitedWithCode(0), "");
  EXPECT_EQ(test::read_text(folder / "file"), "old");
}

TEST(AtomicWrite, CleansUpAfterAFailedRename) {
  const test::TempDir folder;
  // A folder with a file in it cannot be replaced by a file, so the failure comes at the rename,
  // when the new content is already written beside it.
  test::write_text(folder / "target/kept", "");
  EXPECT_THAT(atomic_write(folder / "target", bytes_of("new")),
              FailsWith(testing::HasSubstr("Is a directory")));
  EXPECT_THAT(names_in(folder.path()), ElementsAre("target"));
}

}  // namespace
}  // namespace brimlet::storage
