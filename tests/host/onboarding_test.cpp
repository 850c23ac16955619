/*
 * Drives the whole program through the life of a wallet: creating it, showing and checking its
 * recovery phrase, discarding it, restoring it and opening it again after a restart. The tests
 * send commands to the host process and match its refusals by their text, while standing() reads
 * the resulting state back. A phrase has to be revealed before it can be checked, so the order of
 * the calls matters. Between calls some tests remove, rename or block files in the home folder to
 * reach the rarer cases.
 */
#include <set>

#include "platform/files.h"
#include "tests/host/road_test.h"

namespace {

namespace fs = std::filesystem;
using test::Json;
using testing::HasSubstr;
using testing::StartsWith;

// Reads the folder itself and not its subfolders. A set makes two listings comparable whatever
// order the iterator gives.
std::set<fs::path> names_in(const fs::path& folder) {
  std::set<fs::path> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename());
  return names;
}

class OnboardingRoad : public test::RoadTest {
 protected:
  // The base class has already built the node and the host, so the settings can name that node
  // here.
  OnboardingRoad() { must(host_->set(test::own_node_settings(node_))); }

  /// Whether there is a wallet, it is open, and it needs its backup checked.
  std::array<bool, 3> standing() {
    const Json state = host_->ok("app_state");
    return {state["hasWallet"], state["unlocked"], state["needsBackup"]};
  }

  // Positions in the challenge count from 1, so position 5 is answered with words.at(4); at()
  // throws for a position outside the list. The raw answer is returned because callers expect
  // true, false or a refusal.
  test::Answer take_check(const Json& words) {
    Json answers;
    for (const Json& item : host_->ok("onboard_challenge"))
      answers.push_back({{"n", item["n"]}, {"w", words.at(item["n"].get<std::size_t>() - 1)}});
    return host_->call("onboard_verify", {{"answers", answers}});
  }
};

TEST_F(OnboardingRoad, CreateCheckLockUnlockAndRestoreFromTheWords) {
  must(host_->create());
  EXPECT_EQ(standing(), (std::array{true, true, true}));
  EXPECT_THAT(host_->call("onboard_challenge"), FailsWith("The recovery phrase has not been shown yet."));
  const Json words = host_->ok("onboard_reveal");
  ASSERT_EQ(words.size(), 24U);
  EXPECT_THAT(host_->call("onboard_reveal"),
              FailsWith(StartsWith("This recovery phrase was already shown once.")));
  // Wrong words give the answer false, not an error, and the setup stays open for the next try.
  EXPECT_EQ(must(take_check(Json(24, "wrong"))), false);
  EXPECT_EQ(must(take_check(words)), true);
  EXPECT_THAT(host_->call("onboard_reveal"), FailsWith("There is no wallet setup in progress."));
  const std::string address = host_->address("receive_shielded_address");
  node_.fund(address, 50'000);

  // The host itself still has the wallet open, and a second unlock gets the sentence that another
  // program would get.
  EXPECT_THAT(host_->unlock(), FailsWith(StartsWith("This wallet is open in another program")));
  host_->ok("lock_wallet");
  EXPECT_THAT(host_->call("wallet_overview"), FailsWith("The wallet is locked."));
  restart();
  EXPECT_EQ(standing(), (std::array{true, false, false}));
  EXPECT_THAT(host_->call("unlock", {{"passphrase", "another one"}}),
              FailsWith(StartsWith("Wrong passphrase")));
  // The answer tells whether the backup still needs its check: false here, true below where the
  // words were never checked.
  EXPECT_EQ(must(host_->unlock()), false);
  EXPECT_EQ(host_->synced_with(node_)["total"], "0.00050000 BLT");

  std::string phrase;
  for (const std::string word : words) phrase += word + "\n";
  EXPECT_THAT(host_->restore(phrase), FailsWith("A wallet already exists for this network."));
  host_->ok("lock_wallet");
  std::filesystem::remove(home_.wallet_file());
  must(host_->restore(phrase));
  EXPECT_EQ(standing(), (std::array{true, true, false}));
  EXPECT_EQ(host_->synced_with(node_)["total"], "0.00050000 BLT");
}

TEST_F(OnboardingRoad, RestoreChecksPhraseThenPassphraseThenBirthday) {
  // Every field starts out wrong and each turn mends one, so the refusals also prove the order of
  // the checks. Nine é are 18 bytes in UTF-8 but still too short, so characters are counted, not
  // bytes.
  Json form{{"phrase", "ozone drill"}, {"passphrase", "ééééééééé"}, {"confirm", "x"}, {"birthday", "x"}};
  for (const auto& [sentence, field, mended] : std::vector<std::array<std::string, 3>>{
           {"That is not a valid recovery phrase. Check the words and their order.", "phrase",
            test::TEST_PHRASE},
           {"Use a passphrase of at least 10 characters.", "passphrase", "éééééééééé"},
           {"The two passphrases don’t match.", "confirm", "éééééééééé"},
           {"The birthday height must be a block number, like 12000.", "birthday", "12,000"},
       }) {
    EXPECT_THAT(host_->call("restore_wallet", form), FailsWith(sentence));
    form[field] = mended;
  }
  host_->ok("restore_wallet", form);
  EXPECT_THAT(host_->ok("wallet_rescan").get<std::string>(), StartsWith("Rescanning from block 12,000. "));
}

TEST_F(OnboardingRoad, DiscardDeletesOnlyAWalletMadeInThisRun) {
  must(host_->create());
  host_->ok("onboard_discard");
  EXPECT_EQ(standing(), (std::array{false, false, false}));

  must(host_->create());
  const Json words = host_->ok("onboard_reveal");
  restart();
  // After a restart an unchecked wallet may show its phrase once more, but a discard now only
  // locks it and leaves the file.
  EXPECT_EQ(must(host_->unlock()), true);
  EXPECT_EQ(host_->ok("onboard_reveal"), words);
  host_->ok("onboard_discard");
  EXPECT_EQ(standing(), (std::array{true, false, true}));
}

TEST_F(OnboardingRoad, NewWalletAtACheckedPathIsUncheckedAlsoAfterARestart) {
  must(host_->restore());
  host_->ok("lock_wallet");
  std::filesystem::remove(home_.wallet_file());

  // The restored wallet at this path counted as checked. With the settings blocked that mark
  // cannot be changed, so creation has to fail before a wallet file appears, on a second attempt
  // too.
  home_.block_settings(true, host_->pid());
  for (int attempt = 0; attempt < 2; ++attempt)
    EXPECT_THAT(host_->create(), FailsWith(StartsWith("Cannot write settings: ")));
  EXPECT_FALSE(exists(home_.wallet_file()));

  home_.block_settings(false, host_->pid());
  must(host_->create());
  restart();
  EXPECT_EQ(must(host_->unlock()), true);
}

// The settings record which wallets have been checked, and as JSON text they hold only UTF-8.
TEST_F(OnboardingRoad, WalletFolderWhoseNameIsNotUtf8IsRefusedBeforeAnythingIsWritten) {
  must(host_->create());
  host_->ok("lock_wallet");
  const fs::path folder = home_.path() / "caf\xe9";
  fs::rename(home_.wallet_dir(), folder);
  // Set before the restart, so that the new host process starts with it.
  const test::ScopedEnv wallet_dir("BRIMLET_GUI_WALLET_DIR", folder);
  restart();
  const std::string settings = test::read_text(home_.settings_file());
  const std::string refusal =
      "The wallet folder " + platform::display_path(folder) +
      " has a name that is not UTF-8 text, and the settings cannot record that a wallet "
      "there has been checked. Nothing was written. Use a wallet folder whose whole "
      "path is UTF-8 text.";

  EXPECT_EQ(must(host_->unlock()), true);
  const Json words = host_->ok("onboard_reveal");
  for (int attempt = 0; attempt < 2; ++attempt) EXPECT_THAT(take_check(words), FailsWith(refusal));
  EXPECT_EQ(standing(), (std::array{true, true, true}));
  host_->ok("onboard_discard");
  // This run did not make the wallet, so the discard left the file and the test removes it.
  // Whatever else remains is the baseline for the refused attempts.
  fs::remove(folder / "regtest.wallet");
  const std::set<fs::path> left = names_in(folder);

  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_THAT(host_->create(), FailsWith(refusal));
    EXPECT_THAT(host_->restore(), FailsWith(refusal));
  }
  EXPECT_EQ(names_in(folder), left);
  EXPECT_EQ(test::read_text(home_.settings_file()), settings);
  EXPECT_EQ(standing(), (std::array{false, false, false}));
  must(host_->set(test::own_node_settings(node_)));
}

TEST_F(OnboardingRoad, DiscardAfterAFailedSwitchSparesTheOtherNetworksWallet) {
  test::write_text(home_.wallet_file("testnet"), "someone's money");
  must(host_->create());
  home_.block_settings(true, host_->pid());
  // The switch fails, so the discard has to act on the Regtest wallet made in this run, not on the
  // network that was asked for.
  EXPECT_THAT(host_->set(test::own_node_settings(node_, "Testnet")), FailsWith(HasSubstr("Cannot write")));
  host_->ok("onboard_discard");
  EXPECT_TRUE(exists(home_.wallet_file("testnet")));
  EXPECT_FALSE(exists(home_.wallet_file("regtest")));
}

}  // namespace
