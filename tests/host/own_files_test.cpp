// The program's own files: who else on the computer may read them, and what two programs on one settings
// folder leave in it.
#include <fmt/core.h>

#include <atomic>
#include <map>
#include <thread>

#include "tests/host/road_test.h"
#include "wallet/keys/transparent.h"

namespace {

namespace fs = std::filesystem;
using test::Json;
using testing::HasSubstr;
using testing::StartsWith;

constexpr std::uint64_t BLT = 100'000'000;
constexpr fs::perms GROUP_OR_OTHERS = fs::perms::group_all | fs::perms::others_all;

/// What is under `folder`, but for links, which have no permissions of their own.
std::map<fs::path, fs::file_status> everything_under(const fs::path& folder) {
  std::map<fs::path, fs::file_status> found;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    if (!entry.is_symlink()) found.emplace(entry.path(), entry.status());
  return found;
}

/// The whole program, run under the file-creation mask of the test.
class UnderAMask : public testing::TestWithParam<mode_t> {
 protected:
  test::Home home_;
  /// The home, and the folders of the Sapling parameters in it.
  const std::map<fs::path, fs::file_status> made_by_the_test_ = everything_under(home_.path());
  test::TestNode node_{{.height = 3}};
  test::HostProcess host_{GetParam()};
};

TEST_P(UnderAMask, NoOtherAccountCanReadWhatTheProgramMakes) {
  must(host_.set(test::own_node_settings(node_)));
  must(host_.create());
  host_.ok("onboard_discard");
  must(host_.restore());
  node_.fund(host_.address("receive_address"), BLT);
  host_.synced_with(node_);
  const std::string payee = brimlet::keys::encode_p2pkh(brimlet::Network::Regtest, {1, 2, 3});
  const Json preview =
      host_.ok("send_preview", {{"req", {{"to", payee}, {"amount", "0.5"}, {"max", false}}}});
  must(host_.confirm(preview));
  EXPECT_THAT(home_.log(), HasSubstr("broadcast ok, txid "));
  EXPECT_THAT(test::HostProcess(GetParam()).unlock(),
              FailsWith(StartsWith("This wallet is open in another program")));

  std::size_t files = 0;
  for (const auto& [path, status] : everything_under(home_.path())) {
    if (made_by_the_test_.contains(path)) continue;
    EXPECT_EQ(status.permissions() & GROUP_OR_OTHERS, fs::perms::none) << path;
    files += fs::is_regular_file(status) ? 1 : 0;
  }
  // The settings, the log, the wallet and its lock at least.
  EXPECT_GE(files, 4U);
  EXPECT_TRUE(fs::exists(home_.wallet_file().string() + ".lock"));
}

INSTANTIATE_TEST_SUITE_P(Files, UnderAMask, testing::Values(0000, 0022),
                         [](const auto& mask) { return fmt::format("Mask{:04o}", mask.param); });

class SettingsFile : public test::RoadTest {
 protected:
  /// `saves` settings of `host`, each with a port of its own that begins at `first_port`.
  static void save(test::HostProcess& host, const test::TestNode& node, int first_port, int saves) {
    for (int port = first_port; port < first_port + saves; ++port) {
      Json settings = test::own_node_settings(node);
      settings["rpcPort"] = port;
      EXPECT_THAT(host.set(settings), Succeeds()) << port;
    }
  }
};

TEST_F(SettingsFile, TwoProgramsSavingAtOnceLeaveAWholeFile) {
  constexpr int SAVES = 150;
  constexpr int FIRST_PORTS[] = {10'000, 20'000};
  save(*host_, node_, 1, 1);
  test::HostProcess other;

  std::atomic<bool> saving = true;
  std::size_t reads = 0;
  std::size_t torn = 0;
  std::jthread reader([&] {
    while (saving) {
      ++reads;
      const std::string text = test::read_text(home_.settings_file());
      torn += Json::accept(text) ? 0 : 1;
    }
  });
  {
    const std::jthread first([&] { save(*host_, node_, FIRST_PORTS[0], SAVES); });
    save(other, node_, FIRST_PORTS[1], SAVES);
  }
  saving = false;
  reader.join();

  EXPECT_EQ(torn, 0U) << "of " << reads;
  EXPECT_GT(reads, 0U);
  const Json last = Json::parse(test::read_text(home_.settings_file()));
  EXPECT_THAT((std::array{FIRST_PORTS[0] + SAVES - 1, FIRST_PORTS[1] + SAVES - 1}),
              testing::Contains(last["rpcPort"].get<int>()));
  EXPECT_EQ(last["network"], "Regtest");
}

}  // namespace
