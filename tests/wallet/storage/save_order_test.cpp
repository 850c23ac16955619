/*
 * Checks that saves finishing out of turn cannot put an older state over a newer one. A number is
 * taken when the state is fixed, and write() may then run in any order; the number, not the time
 * of writing, decides which body stays. A failed write leaves the order behind until a save with a
 * higher number is in place.
 */
#include "wallet/storage/save_order.h"

#include <gmock/gmock.h>

#include "tests/support/results.h"
#include "tests/support/sandbox.h"

namespace brimlet::storage {
namespace {

namespace fs = std::filesystem;

const SecretString PASSPHRASE("a passphrase");

std::string body_of(const Path& path) {
  return std::string(platform::text_of(must(read_encrypted_versioned(path, PASSPHRASE)).body));
}

class Saves : public testing::Test {
 protected:
  Result<void> write(std::uint64_t number, std::string_view body) {
    return order.write(number, wallet, Network::Regtest, must(fresh_sealing_key(PASSPHRASE)),
                       SecretString(body));
  }

  std::size_t files() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(root.path()), {}));
  }

  const test::TempDir root;
  const Path wallet = root / "regtest.wallet";
  SaveOrder order;
};

TEST_F(Saves, AnOlderStateNeverReplacesANewerOne) {
  const std::uint64_t older = order.take_number();
  const std::uint64_t newer = order.take_number();
  must(write(newer, "newer"));
  must(write(older, "older"));
  EXPECT_EQ(body_of(wallet), "newer");
  EXPECT_EQ(files(), 1U);  // The older one's temporary file is gone too.
  EXPECT_FALSE(order.behind());
}

TEST_F(Saves, AFailedWriteIsBehindUntilALaterOneIsInPlace) {
  const std::uint64_t first = order.take_number();
  const std::uint64_t second = order.take_number();
  const std::uint64_t third = order.take_number();
  must(write(first, "first"));
  // A folder under the temporary file's name makes the third write fail. The name ends in the
  // save's number, so this relies on a new SaveOrder counting from 1.
  fs::create_directory(platform::with_suffix(wallet, ".tmp" + std::to_string(::getpid()) + "-3"));
  EXPECT_FALSE(write(third, "third"));
  EXPECT_TRUE(order.behind());
  EXPECT_EQ(body_of(wallet), "first");

  must(write(second, "second"));  // Taken before the failed one, so it lacks that one's changes.
  EXPECT_TRUE(order.behind());
  must(write(order.take_number(), "fourth"));
  EXPECT_FALSE(order.behind());
  EXPECT_EQ(body_of(wallet), "fourth");
}

}  // namespace
}  // namespace brimlet::storage
