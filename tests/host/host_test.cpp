#include <fstream>

#include "platform/codec/hex.h"
#include "tests/host/road_test.h"
#include "wallet/keys/seed_phrase.h"
#include "wallet/keys/transparent.h"
#include "zcash/pools/keys.h"

namespace {

using test::Json;
using testing::IsEmpty;
using testing::StartsWith;
using HostTest = test::RoadTest;
using Secrets = std::map<std::string, std::string>;

/// All that the process has written to, but for the vast reservations of a sanitizer.
std::string memory_of(pid_t process) {
  const std::filesystem::path folder = "/proc/" + std::to_string(process);
  std::ifstream maps(folder / "maps");
  std::ifstream pages(folder / "mem", std::ios::binary);
  std::string memory;
  for (std::string line; std::getline(maps, line);) {
    const std::streamoff start = std::stoull(line, nullptr, 16);
    const std::streamoff size = std::stoull(line.substr(line.find('-') + 1), nullptr, 16) - start;
    if (line.substr(line.find(' '), 3) != " rw" || size > 128 << 20) continue;
    memory.resize(memory.size() + size);
    pages.clear();
    pages.seekg(start).read(memory.data() + memory.size() - size, size);
  }
  return memory;
}

/// The names of the secrets of which `text` holds any 16 bytes in a row, taken at every 16th.
std::vector<std::string> found_in(const std::string& text, const Secrets& secrets) {
  constexpr std::size_t PIECE = 16;
  std::vector<std::string> names;
  for (const auto& [name, secret] : secrets)
    for (std::size_t at = 0; at + PIECE <= secret.size(); at += PIECE)
      if (memmem(text.data(), text.size(), &secret[at], PIECE) != nullptr)
        names.push_back(name + " at " + std::to_string(at));
  return names;
}

/// Of Sapling's extended key only "ask", since other parts of it stand in the viewing key too.
template <class Pool>
std::string spending_part_of(const brimlet::keys::Seed& seed) {
  const auto key = must(zcash::SpendingKey<Pool>::from_seed(seed, 1));
  return std::string(platform::text_of(key.bytes()).substr(zcash::IS_SAPLING<Pool> ? 41 : 0, 32));
}

Secrets secrets_of(const std::string& phrase) {
  const auto seed = must(brimlet::keys::SeedPhrase::parse(phrase)).to_seed();
  const auto key = must(brimlet::keys::parse_wif(brimlet::Network::Regtest, test::TEST_WIF));
  return {{"phrase", phrase},
          {"seed", std::string(platform::text_of(seed))},
          {"Sapling key", spending_part_of<zcash::Sapling>(seed)},
          {"Orchard key", spending_part_of<zcash::Orchard>(seed)},
          {"passphrase", test::TEST_PASSPHRASE},
          {"typed key", test::TEST_WIF},
          {"key", std::string(platform::text_of(key.bytes()))},
          {"stored key", platform::to_hex(key.bytes())}};
}

TEST_F(HostTest, AnswersEveryLineWithOneAndEndsWithItsInput) {
  for (const auto& [line, answer] : std::vector<std::pair<std::string, std::string>>{
           {R"({"cmd":"scan_progress","args":{}})", R"({"ok":null})"},
           {R"({"args":{"birthday":"0"}, "cmd":"restore_check_birthday"})",
            R"({"err":"The birthday height starts at 1."})"},
           {R"({"cmd":"a\nb"})", R"({"err":"Command a\nb not found"})"},
           {"{", R"({"err":"Invalid request: )"},
       }) {
    host_->send_line(line);
    EXPECT_THAT(host_->read_line(), StartsWith(answer));
  }
  EXPECT_EQ(host_->quit(), 0);
}

TEST_F(HostTest, QuittingAtAnyMomentOfAPassLeavesTheWalletWhole) {
  host_->restore_on(node_);
  const std::string address = host_->address("receive_shielded_address");
  for (int round = 1; round <= 6; ++round) {
    node_.fund(address, 1);
    node_.clear_requests();
    host_->ok("node_retry");
    // A pass takes a handful of requests, and saves after the last.
    test::wait_until([&] { return std::ssize(node_.requests()) >= round; }, "a pass");
    restart();
    must(host_->unlock());
    host_->synced_with(node_);
  }
  EXPECT_EQ(host_->ok("wallet_overview")["total"], "0.00000006 BLT");
}

TEST_F(HostTest, NoSecretOutlivesTheLockOrReachesAPlainFile) {
  const Secrets secrets = secrets_of(test::TEST_PHRASE);
  const auto left_after_lock = [&] {
    host_->ok("lock_wallet");
    return found_in(memory_of(host_->pid()), secrets);
  };
  host_->restore_on(node_);
  EXPECT_THAT(
      found_in(memory_of(host_->pid()), secrets),
      testing::IsSupersetOf({"phrase at 0", "passphrase at 16", "Sapling key at 0", "Orchard key at 0"}));
  EXPECT_THAT(left_after_lock(), IsEmpty());

  must(host_->unlock());
  const std::string imported = host_->ok("import_key", {{"wif", test::TEST_WIF}});
  EXPECT_THAT(left_after_lock(), IsEmpty());

  must(host_->unlock());
  node_.fund(imported, 100'000);
  must(host_->confirm(host_->ok("import_sweep_preview", {{"from", imported}})));
  node_.mine();
  must(host_->confirm(host_->ok("shield_preview")));
  host_->ok("receive_new_address");
  EXPECT_THAT(left_after_lock(), IsEmpty());

  must(host_->unlock());
  for (const char* pasted : {test::TEST_PHRASE, test::TEST_WIF})
    EXPECT_FALSE(host_->call("send_preview", {{"req", {{"to", pasted}, {"max", true}}}}));
  EXPECT_THAT(found_in(home_.log() + test::read_text(home_.settings_file()), secrets), IsEmpty());
}

TEST_F(HostTest, NewPhraseDoesNotOutliveTheLock) {
  must(host_->set(test::own_node_settings(node_)));
  must(host_->create());
  const Json words = host_->ok("onboard_reveal");
  host_->ok("onboard_challenge");
  host_->ok("lock_wallet");

  std::string phrase;
  for (const std::string word : words) phrase += (phrase.empty() ? "" : " ") + word;
  Secrets secrets = secrets_of(phrase);
  secrets["answer"] = words.dump();
  EXPECT_THAT(found_in(memory_of(host_->pid()), secrets), IsEmpty());
}

}  // namespace
