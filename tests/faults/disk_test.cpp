// Nothing can be saved: each command says so, and the files stay as they were.
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "platform/panic.h"
#include "tests/host/road_test.h"
#include "wallet/keys/transparent.h"

namespace {

namespace fs = std::filesystem;
using test::Json;
using testing::HasSubstr;

constexpr std::uint64_t BLT = 100'000'000;

/// Root writes to any folder. The calling thread gives that right up, also for the programs that it starts.
void obey_permissions() {
  // A program that root executes would regain its capabilities, which no_new_privs prevents. Both
  // calls act on the calling thread alone, not on the whole process.
  __user_cap_header_struct header{.version = _LINUX_CAPABILITY_VERSION_3};
  std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> no_capabilities{};
  platform::invariant(prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                          syscall(SYS_capset, &header, no_capabilities.data()) == 0,
                      "cannot give up the capabilities");
}

enum class Obstacle : std::uint8_t { ReadOnlyFolders, FullDisk };

class Unwritable : public test::RoadTest, public testing::WithParamInterface<Obstacle> {
 protected:
  Unwritable() {
    // An ignored signal stays ignored in a program started by exec, so a write beyond the limit
    // fails there with an error instead of killing it.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    // A thread of its own gives up the capabilities and starts the host, so the test's thread
    // keeps its rights. The join comes before the old handler returns, for the host has to inherit
    // the ignored signal.
    std::jthread([this] {
      obey_permissions();
      host_.emplace();
    }).join();
    std::signal(SIGXFSZ, handler);
    must(host_->set(test::own_node_settings(node_)));
    fs::create_directories(home_.wallet_dir());
  }
  // Runs before the base class is destroyed, which so finds the folders writable again.
  ~Unwritable() override { obstruct(false); }

  void obstruct(bool obstructed) {
    // The first 100 bytes still fit, so a longer save breaks off midway instead of failing at the
    // start.
    constexpr rlim_t ROOM_FOR_A_BEGINNING = 100;
    if (GetParam() == Obstacle::FullDisk)
      return host_->limit_file_size(obstructed ? ROOM_FOR_A_BEGINNING : RLIM_INFINITY);
    // Without the owner's write bit, no file can be created, renamed or deleted in the folder,
    // while those in it can still be read.
    for (const fs::path& folder : {home_.wallet_dir(), home_.config_dir()})
      fs::permissions(folder, fs::perms::owner_write,
                      obstructed ? fs::perm_options::remove : fs::perm_options::add);
  }

  // A size limit plays the full disk, so the error is EFBIG and not the ENOSPC of a disk without
  // room.
  static std::string reason() {
    return GetParam() == Obstacle::FullDisk ? "File too large (os error 27)"
                                            : "Permission denied (os error 13)";
  }
  static auto fails_to_save() { return FailsWith("I/O error: " + reason()); }

  test::Answer import_key() { return host_->call("import_key", {{"wif", test::TEST_WIF}}); }
};

// The failed attempts must leave neither a phrase to reveal nor a wallet, and must not stand in
// the way of a later restore by the same program.
TEST_P(Unwritable, NoWalletIsHalfMade) {
  obstruct(true);
  EXPECT_THAT(host_->create(), fails_to_save());
  EXPECT_THAT(host_->restore(), fails_to_save());
  EXPECT_FALSE(host_->call("onboard_reveal"));
  EXPECT_EQ(host_->ok("app_state")["hasWallet"], false);

  obstruct(false);
  EXPECT_THAT(host_->restore(), Succeeds());
}

TEST_P(Unwritable, EveryChangeFailsAndNothingIsPaid) {
  must(host_->restore());
  const std::string own = host_->address("receive_address");
  node_.fund(own, BLT);
  host_->synced_with(node_);
  const std::string wallet_file = test::read_text(home_.wallet_file());
  const std::string settings_file = test::read_text(home_.settings_file());

  obstruct(true);
  // One saves its change address first, the other only the pending payment.
  const std::string payee = brimlet::keys::encode_p2pkh(brimlet::Network::Regtest, {1, 2, 3});
  // The first request asks for the maximum, so the second finds a coin to spend only if the failed
  // payment has not kept it reserved.
  for (const bool max : {true, false}) {
    const Json request{{"to", payee}, {"amount", "0.5"}, {"max", max}};
    EXPECT_THAT(host_->confirm(host_->ok("send_preview", {{"req", request}})), fails_to_save());
  }
  EXPECT_EQ(node_.calls("sendrawtransaction"), 0U);
  EXPECT_EQ(host_->ok("wallet_overview")["spendable"], "1.00000000 BLT");

  for (const char* command : {"receive_new_address", "receive_new_shielded_address",
                              "receive_new_unified_address", "wallet_rescan"})
    EXPECT_THAT(host_->call(command), fails_to_save()) << command;
  EXPECT_THAT(host_->set(test::own_node_settings(node_, "Testnet")),
              FailsWith("Cannot write settings: " + reason()));
  host_->ok("lock_wallet");

  // Compared after locking, so that a write made while the wallet closes would show too.
  EXPECT_EQ(test::read_text(home_.wallet_file()), wallet_file);
  EXPECT_EQ(test::read_text(home_.settings_file()), settings_file);
  obstruct(false);
  // The balance must also come out right from the files alone, not just from the memory of the
  // program that failed to save.
  restart();
  must(host_->unlock());
  EXPECT_EQ(host_->synced_with(node_)["spendable"], "1.00000000 BLT");
}

// Whoever is told that a key was imported may throw its paper away.
TEST_P(Unwritable, ImportSucceedsOnlyOnceTheKeyIsOnTheDisk) {
  must(host_->restore());
  host_->synced_with(node_);
  obstruct(true);
  // Asked twice, because a key that the first failure left in memory could make the second import
  // look like a success.
  EXPECT_THAT(import_key(), fails_to_save());
  EXPECT_THAT(import_key(), fails_to_save());

  obstruct(false);
  const std::string imported = must(import_key());
  // A new program knows only what is on the disk, so the payment is found only if the key was
  // saved.
  host_.emplace();
  node_.fund(imported, BLT);
  must(host_->unlock());
  EXPECT_EQ(host_->synced_with(node_)["total"], "1.00000000 BLT");
}

TEST_P(Unwritable, StatusTellsOfAnUnsavedPassUntilItIsSaved) {
  must(host_->restore());
  host_->synced_with(node_);
  const std::string wallet_file = test::read_text(home_.wallet_file());

  obstruct(true);
  node_.fund(host_->address("receive_address"), BLT);
  // Nothing changes on the node between the two rounds. The second must still report the failure,
  // though it has no new payment to save.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_FALSE(host_->call("move_to_orchard_preview"));  // Waits for a pass.
    EXPECT_THAT(host_->ok("wallet_overview")["sync"].dump(), HasSubstr(reason()));
  }

  obstruct(false);
  host_->synced_with(node_);
  // The payment was received while saving failed, and must reach the file all the same.
  EXPECT_NE(test::read_text(home_.wallet_file()), wallet_file);
}

INSTANTIATE_TEST_SUITE_P(Disk, Unwritable, testing::Values(Obstacle::ReadOnlyFolders, Obstacle::FullDisk),
                         [](const auto& test) {
                           return test.param == Obstacle::FullDisk ? "Full" : "ReadOnlyFolders";
                         });

}  // namespace
