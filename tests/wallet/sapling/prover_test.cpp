/*
 * Checks how parameter files are found, downloaded and verified, against a local HTTP server and
 * with HOME in a temporary directory. A file counts by its digest: a copy that does not match is
 * passed over, and a download that does not match is not stored.
 */
#include "wallet/sapling/prover.h"

#include <httplib.h>

#include <thread>

#include "tests/support/results.h"
#include "tests/support/sandbox.h"
#include "tests/support/sapling_parameters.h"

namespace brimlet::sapling {
namespace {

using testing::HasSubstr;

constexpr std::string_view CONTENT = "the parameters";

class Parameters : public testing::Test {
 protected:
  Parameters() {
    host.Get("/good/file", [](const auto&, auto& answer) { answer.body = CONTENT; });
    host.Get("/forged/file", [](const auto&, auto& answer) { answer.body = "others"; });
    host.Get("/moved/file", [this](const auto&, auto& answer) { answer.set_redirect(url + "/good/file"); });
    // The port is bound already while the members are set up, so `url` is complete here. Waiting
    // until the server runs keeps `stop()` from coming before the listening has begun.
    serving = std::jthread([this] { host.listen_after_bind(); });
    while (!host.is_running()) std::this_thread::yield();
  }
  // Ends `listen_after_bind()`; without it the join of `serving`, which is destroyed first as the
  // last member, would wait forever.
  ~Parameters() override { host.stop(); }

  test::TempDir home;
  // Set before `folder` is worked out from it, so the order of these members matters.
  test::ScopedEnv home_variable{"HOME", home.path()};
  const Path folder = folders::downloaded_params().value();
  const std::string digest = blake2b_hex(platform::bytes_of(CONTENT));
  const ParamsFile file{"file", digest};

  httplib::Server host;
  const std::string url = "http://127.0.0.1:" + std::to_string(host.bind_to_any_port("127.0.0.1"));
  std::jthread serving;
};

TEST_F(Parameters, ADownloadIsFoundAgainPastADamagedCopy) {
  const Path damaged = folders::shared_params().value() / "file";
  test::write_text(damaged, "damaged");
  EXPECT_EQ(find_params(file), std::nullopt);

  const Bytes downloaded = must(download_to(url + "/good", file, folder));
  EXPECT_EQ(platform::text_of(downloaded), CONTENT);
  EXPECT_EQ(find_params(file), downloaded);
  EXPECT_EQ(test::read_text(damaged), "damaged");
}

TEST_F(Parameters, AFailedDownloadLeavesNothing) {
  const std::pair<const char*, std::string> cases[] = {
      {"/missing", "downloading " + url + "/missing/file: "},
      {"/moved", "downloading " + url + "/moved/file: "},  // To plain HTTP.
      {"/forged", "file from " + url + "/forged/file failed its BLAKE2b check (6 bytes); not used"},
  };
  for (const auto& [base, text] : cases)
    EXPECT_THAT(download_to(url + base, file, folder), FailsWith(HasSubstr(text)));
  // Not even an empty folder is left. This must be asked before a file is put in its place.
  EXPECT_FALSE(std::filesystem::exists(folder));

  test::write_text(folder, "a file where the folder should be");
  EXPECT_THAT(download_to(url + "/good", file, folder), FailsWith(HasSubstr("saving file: I/O error: ")));

  const test::ScopedEnv homeless("HOME", "");
  EXPECT_THAT(fetch_params(file), FailsWith(HasSubstr("no data directory to store the parameters in")));
}

TEST_F(Parameters, TheRealFilesHaveThePublishedDigests) {
  test::install_sapling_parameters(home.path());
  ASSERT_TRUE(find_params(SPEND_PARAMS) && find_params(OUTPUT_PARAMS));  // Or the next line would download.
  EXPECT_THAT(load_prover(), Succeeds());
}

}  // namespace
}  // namespace brimlet::sapling
