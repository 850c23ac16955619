// Once the wallet is locked, the program's memory holds no piece of a secret.
#include <fmt/core.h>
#include <sys/wait.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <set>
#include <unordered_map>

#include "platform/codec/hex.h"
#include "platform/text.h"
#include "tests/host/road_test.h"
#include "wallet/keys/bip32.h"
#include "wallet/keys/seed_phrase.h"
#include "wallet/keys/transparent.h"
#include "wallet/keys/word_list.h"
#include "zcash/pools/keys.h"

namespace {

namespace keys = brimlet::keys;
using brimlet::Network;
using platform::text_of;
using test::Json;
using testing::IsEmpty;
using testing::IsSupersetOf;
using Names = std::set<std::string>;

/// Finds pieces of secrets, because the allocator and later calls overwrite parts of what was left behind.
class Search {
 public:
  /// Eight letters of a text could be there by chance, all the more when the text is hex. No code reads a
  /// text as numbers, so its words are not looked for turned round.
  void add_text(const std::string& name, std::string_view text) { add_pieces(name, text, 2 * WORD); }
  void add_bytes(const std::string& name, platform::ByteView bytes) {
    add_pieces(name, text_of(bytes), WORD);
    add_turned_words(name, text_of(bytes));
  }

  Names in(std::string_view haystack) const {
    Names found;
    for (std::size_t at = 0; at + WORD <= haystack.size(); ++at) {
      const std::uint64_t word = first_word(haystack.substr(at));
      if (word == 0) continue;
      for (auto [piece, end] = pieces_.equal_range(word); piece != end; ++piece)
        if (haystack.substr(at).starts_with(piece->second.bytes)) found.insert(piece->second.name);
    }
    return found;
  }

  /// In all that the process can write to: its data, its heaps and the stacks of its threads, living or not.
  Names in_memory_of(pid_t process) const {
    kill(process, SIGSTOP);  // So that no mapping changes while it is read.
    waitpid(process, nullptr, WUNTRACED);
    const std::filesystem::path folder = fmt::format("/proc/{}", process);
    std::ifstream mappings(folder / "maps");
    std::ifstream memory(folder / "mem", std::ios::binary);
    Names found;
    for (std::string line; std::getline(mappings, line);) {
      if (line.substr(line.find(' '), 3) != " rw") continue;
      const std::streamoff start = std::stoll(line, nullptr, 16);
      std::string content(std::stoll(line.substr(line.find('-') + 1), nullptr, 16) - start, '\0');
      EXPECT_TRUE(memory.seekg(start).read(content.data(), std::ssize(content))) << "cannot read " << line;
      found.merge(in(content));
    }
    kill(process, SIGCONT);
    return found;
  }

 private:
  static constexpr std::size_t WORD = sizeof(std::uint64_t);

  struct Piece {
    std::string name;
    std::string bytes;
  };

  static std::uint64_t first_word(std::string_view bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data(), WORD);
    return word;
  }

  void add_pieces(const std::string& name, std::string_view secret, std::size_t piece_size) {
    for (std::size_t at = 0; at + piece_size <= secret.size(); ++at)
      add_piece({name, std::string(secret.substr(at, piece_size))});
  }

  void add_turned_words(const std::string& name, std::string_view secret) {
    // Hashes and curves work on big-endian numbers of 32 or 64 bits, which lie in memory turned round.
    for (std::size_t at = 0; at + WORD <= secret.size(); ++at) {
      std::string turned(secret.substr(at, WORD));
      std::ranges::reverse(turned);
      add_piece({name + " in 64-bit words", turned});
      std::ranges::rotate(turned, turned.begin() + WORD / 2);
      add_piece({name + " in 32-bit words", turned});
    }
  }

  void add_piece(const Piece& piece) { pieces_.emplace(first_word(piece.bytes), piece); }

  std::unordered_multimap<std::uint64_t, Piece> pieces_;  ///< By their first word.
};

platform::Bytes entropy_of(std::string_view phrase) {
  std::vector<bool> bits;
  for (const std::string_view word : platform::split_white_space(phrase)) {
    const auto index = std::ranges::find(keys::ENGLISH_WORDS, word) - keys::ENGLISH_WORDS.begin();
    for (std::size_t bit = keys::BITS_PER_WORD; bit-- > 0;) bits.push_back((index >> bit & 1) != 0);
  }
  platform::Bytes entropy(bits.size() / 33 * 4);
  for (std::size_t bit = 0; bit < 8 * entropy.size(); ++bit)
    if (bits[bit]) entropy[bit / 8] |= static_cast<std::uint8_t>(0x80 >> bit % 8);
  return entropy;
}

/// Of Sapling's extended key only "ask", since other parts of it stand in the viewing key too.
template <class Pool>
void add_spending_key(Search& search, const keys::Seed& seed) {
  const auto key = must(zcash::SpendingKey<Pool>::from_seed(seed, 1));
  search.add_bytes(fmt::format("{} key", Pool::NAME),
                   platform::ByteView(key.bytes()).subspan(zcash::IS_SAPLING<Pool> ? 41 : 0, 32));
}

Search search_for_secrets(const std::string& phrase) {
  const keys::Seed seed = must(keys::SeedPhrase::parse(phrase)).to_seed();
  const auto imported = must(keys::parse_wif(Network::Regtest, test::TEST_WIF));
  Search search;
  search.add_text("phrase", phrase);
  search.add_bytes("entropy", entropy_of(phrase));
  search.add_bytes("seed", seed);
  search.add_text("passphrase", test::TEST_PASSPHRASE);
  search.add_text("imported key as typed", test::TEST_WIF);
  search.add_text("imported key in hex", platform::to_hex(imported.bytes()));
  search.add_bytes("imported key", imported.bytes());
  search.add_bytes("master key", must(keys::bip32::derive(seed, {})).bytes());
  search.add_bytes("first key",
                   must(keys::derive_secret(Network::Regtest, seed, keys::Scope::External, 0)).bytes());
  add_spending_key<zcash::Sapling>(search, seed);
  add_spending_key<zcash::Orchard>(search, seed);
  return search;
}

class Secrets : public test::RoadTest {
 protected:
  Secrets() : RoadTest({.nu1 = NU1, .height = 3}) {}

  /// The search has to find what an open wallet holds, or its finding nothing afterwards would prove nothing.
  void expect_none_after_lock(const char* occasion, Names held = {}) {
    held.insert({"phrase", "passphrase", "first key", "Sapling key", "Orchard key"});
    EXPECT_THAT(search_.in_memory_of(host_->pid()), IsSupersetOf(held)) << occasion;
    host_->ok("lock_wallet");
    EXPECT_THAT(search_.in_memory_of(host_->pid()), IsEmpty()) << occasion;
  }

  std::string import_key() { return host_->ok("import_key", {{"wif", test::TEST_WIF}}); }

  static constexpr std::uint32_t NU1 = 100;
  Search search_ = search_for_secrets(test::TEST_PHRASE);
};

TEST_F(Secrets, NoneIsLeftOfANewWallet) {
  must(host_->set(test::own_node_settings(node_)));
  must(host_->create());
  const Json words = host_->ok("onboard_reveal");
  Json answers = Json::array();
  for (const Json& item : host_->ok("onboard_challenge"))
    answers.push_back({{"n", item["n"]}, {"w", words[item["n"].get<std::size_t>() - 1]}});
  EXPECT_EQ(host_->ok("onboard_verify", {{"answers", answers}}), true);

  std::string phrase;
  for (const std::string word : words) phrase += (phrase.empty() ? "" : " ") + word;
  search_ = search_for_secrets(phrase);
  search_.add_text("phrase as shown", words.dump());
  expect_none_after_lock("created and checked");
}

TEST_F(Secrets, NoneIsLeftOfARestoreAnUnlockOrAnImport) {
  host_->restore_on(node_);
  expect_none_after_lock("restored");

  must(host_->unlock());
  host_->synced_with(node_);
  expect_none_after_lock("unlocked and synced");

  must(host_->unlock());
  host_->ok("receive_new_address");
  expect_none_after_lock("made an address");

  must(host_->unlock());
  import_key();
  expect_none_after_lock("imported", {"imported key", "imported key in hex"});

  // No save follows these two, whose work would happen to overwrite what they leave on the stack.
  must(host_->unlock());
  import_key();
  EXPECT_FALSE(host_->restore());
  expect_none_after_lock("imported and restored in vain");

  node_.stop();
  must(host_->unlock());
  EXPECT_FALSE(host_->call("shield_preview"));  // Waits for a pass, which derives addresses to look for.
  expect_none_after_lock("found no node");

  must(host_->unlock());
  for (const char* pasted : {test::TEST_PHRASE, test::TEST_WIF})
    EXPECT_FALSE(host_->call("send_preview", {{"req", {{"to", pasted}, {"max", true}}}}));
  EXPECT_THAT(search_.in(home_.log() + test::read_text(home_.settings_file())), IsEmpty());
}

TEST_F(Secrets, NoneIsLeftOfAPayment) {
  host_->restore_on(node_);
  const std::string imported = import_key();
  node_.pay(host_->address("receive_shielded_address"), 100'000);
  node_.fund(imported, 100'000);
  must(host_->confirm(host_->ok("import_sweep_preview", {{"from", imported}})));
  expect_none_after_lock("signed with the imported key");

  must(host_->unlock());
  node_.mine_to_height(NU1);
  const std::string unified = host_->address("receive_unified_address");
  node_.fund(unified, 100'000);
  const Json from_both_pools{{"to", unified}, {"amount", "0.0015"}, {"max", false}, {"fromShielded", true}};
  const Json preview = host_->ok("send_preview", {{"req", from_both_pools}});
  EXPECT_EQ(preview["notes"], "2");
  must(host_->confirm(preview));
  expect_none_after_lock("spent a note of each pool");
}

}  // namespace
