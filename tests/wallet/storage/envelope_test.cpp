/*
 * Checks the encrypted wallet file from both ends: a fixed text must decrypt, and text written
 * here must match an exact layout and decrypt again. The fixture gives its tests one path in a
 * temporary folder and one passphrase, and read() puts a text at that path before decrypting it.
 * The damage table edits the fixed text and expects a particular refusal for each edit. A separate
 * test watches the thread behind KeyAhead, whose keys the layout test also writes with.
 */
#include "wallet/storage/envelope.h"

#include <gmock/gmock.h>
#include <pthread.h>
#include <sodium.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <regex>
#include <set>
#include <thread>

#include "tests/support/results.h"
#include "tests/support/sandbox.h"
#include "wallet/storage/key_ahead.h"

namespace brimlet::storage {
namespace {

using platform::bytes_of;
using platform::text_of;

/// Made without this code, by calling Argon2 and libsodium directly: another version, order and layout than
/// we write, other costs, lanes and salt length, and members that we do not know.
constexpr std::string_view FOREIGN_FILE =
    R"({ "ciphertext": "xBryDmsSAX9hS0O11JQDiH8Z6yvVWq6O", "comment": [1],
  "nonce": "AAECAwQFBgcICQoLDA0ODxAREhMUFRYX", "network": "Testnet", "version": 1,
  "kdf": {"salt": "dGVuIGJ5dGVzIQ==", "m_cost_kib": 8192, "p_cost": 2, "t_cost": 1, "alg": "argon2id", "x": 0},
  "format": "brimlet-wallet"
})";

class Envelope : public testing::Test {
 protected:
  Result<DecryptedWallet> read(std::string_view text) {
    test::write_text(path, text);
    return read_encrypted_versioned(path, passphrase);
  }

  const test::TempDir folder;
  const Path path = folder / "testnet.wallet";
  // The outer spaces are part of the passphrase: the same word without them is refused as wrong.
  const SecretString passphrase{" pässword "};
};

TEST_F(Envelope, ReadsAnotherProgramsFile) {
  // Version and costs must come from the file here, not from the values that writing uses.
  const DecryptedWallet wallet = must(read(FOREIGN_FILE));
  EXPECT_EQ(wallet.version, 1);
  EXPECT_EQ(wallet.network, Network::Testnet);
  EXPECT_EQ(text_of(wallet.body), "the body");
  EXPECT_TRUE(read_encrypted_versioned(path, SecretString("pässword")).error().is<error::WrongPassphrase>());
}

TEST_F(Envelope, IsWrittenInItsExactLayoutWithFreshRandomness) {
  // Base64 turns 3 bytes into 4 characters, which gives the lengths: 22 characters and == are a
  // 16-byte salt, 32 are a 24-byte nonce, and the ciphertext's 32 are 24 bytes, the 8 of the body
  // and a 16-byte tag.
  const std::regex layout(R"re(\{
  "format": "brimlet-wallet",
  "version": 2,
  "network": "Mainnet",
  "kdf": \{
    "alg": "argon2id",
    "m_cost_kib": 65536,
    "t_cost": 3,
    "p_cost": 1,
    "salt": "(.{22})=="
  \},
  "nonce": "(.{32})",
  "ciphertext": ".{32}"
\})re");
  // Also each key that was derived ahead, while the write before it went on, serves one write alone.
  KeyAhead ahead(passphrase);
  // Salts have 22 characters here and nonces 32, so the two kinds cannot collide, and four saves
  // give 8 entries only if none repeats.
  std::set<std::string> salts_and_nonces;
  for (int save = 0; save < 4; ++save) {
    if (save < 2) {
      must(write_encrypted(path, Network::Mainnet, passphrase, bytes_of("the body")));
    } else {
      must(write_encrypted(path, Network::Mainnet, must(ahead.take()), bytes_of("the body")));
    }
    const std::string text = test::read_text(path);
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(text, parts, layout)) << text;
    salts_and_nonces.insert({parts.str(1), parts.str(2)});
    EXPECT_EQ(text_of(must(read_encrypted_versioned(path, passphrase)).body), "the body");
  }
  EXPECT_EQ(salts_and_nonces.size(), 8);
}

TEST(KeyAhead, DerivesEveryKeyOnOneThreadThatEndsWithIt) {
  // A thread starts with the name of the thread that started it.
  constexpr const char* NAME = "key-ahead-test";
  // Must be set up before KeyAhead starts its thread, so that the thread inherits the name. The
  // destructor gives this thread its former name back.
  struct Named {
    Named() {
      pthread_getname_np(pthread_self(), own.data(), own.size());
      pthread_setname_np(pthread_self(), NAME);
    }
    ~Named() { pthread_setname_np(pthread_self(), own.data()); }
    std::array<char, 16> own{};
  } const named;
  const std::string self = std::to_string(gettid());
  // Thread ids seen under NAME, without this thread's own. A single entry after three takes means
  // that no second thread stepped in between them.
  std::set<std::string> derivers;
  {
    KeyAhead ahead(SecretString{"passphrase"});
    for (int save = 0; save < 3; ++save) {
      must(ahead.take());
      for (const std::string& id : test::threads_named(NAME))
        if (id != self) derivers.insert(id);
    }
  }
  // A thread that was joined may still be listed for a moment as it ends.
  std::vector<std::string> left = test::threads_named(NAME);
  for (int wait = 0; wait < 500 && left.size() > 1; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    left = test::threads_named(NAME);
  }
  EXPECT_EQ(derivers.size(), 1);
  EXPECT_THAT(left, testing::ElementsAre(self));
}

TEST_F(Envelope, RefusesEachKindOfDamage) {
  using Corrupt = error::CorruptWalletFile;
  // For edits that still parse and keep the costs in range: a changed version, network, cost,
  // nonce or ciphertext fails authentication just as a wrong key does.
  const error::WrongPassphrase forged;
  const struct {
    std::string_view original, replacement;
    WalletError refusal;
  } cases[] = {
      {R"("version": 1)", R"("version": 2)", forged},
      {"Testnet", "Mainnet", forged},
      {"8192", "8193", forged},
      {"AAEC", "AAED", forged},
      {"xBry", "AAAA", forged},
      {"xBryDmsSAX9hS0O11JQDiH8Z6yvVWq6O", "", forged},
      {R"("version": 1)", R"("version": 0)", error::UnsupportedWalletVersion{0}},
      {R"("version": 1)", R"("version": 3)", error::UnsupportedWalletVersion{3}},
      {"brimlet-wallet", "brimlet-wallet ", Corrupt{"not a brimlet-wallet file"}},
      {"AAEC", "", Corrupt{"bad nonce"}},
      {"xBry", R"(xBry\n)", Corrupt{"bad ciphertext"}},
      {"argon2id", "Argon2id", Corrupt{"unknown kdf Argon2id"}},
      {"==", "", Corrupt{"bad salt"}},
      {"dGVuIGJ5dGVzIQ==", "c2FsdA==", error::Internal{"salt is too short"}},
      {"8192", "8191", Corrupt{"kdf parameters too weak"}},
      {R"("t_cost": 1)", R"("t_cost": 0)", Corrupt{"kdf parameters too weak"}},
      {R"("p_cost": 2)", R"("p_cost": 0)", Corrupt{"not enough threads"}},
      {R"("p_cost": 2)", R"("p_cost": 536870912)", Corrupt{"memory cost is too small"}},
      {R"(8192, "p_cost": 2)", R"(4294967295, "p_cost": 16777216)", Corrupt{"too many threads"}},
      {"8192", "1048577", Corrupt{"kdf parameters too costly"}},
      {R"("t_cost": 1)", R"("t_cost": 65)", Corrupt{"kdf parameters too costly"}},
      {R"("p_cost": 2)", R"("p_cost": 65)", Corrupt{"kdf parameters too costly"}},
      {"ciphertext", "other", Corrupt{"missing field `ciphertext` at line 5 column 1"}},
      {"salt", "other", Corrupt{"missing field `salt` at line 5 column 1"}},
      {R"("comment": [1])", R"("version": 1)", Corrupt{"duplicate field `version` at line 5 column 1"}},
      {FOREIGN_FILE, "[]", Corrupt{"invalid type: sequence, expected struct FileRepr at line 1 column 2"}},
      {FOREIGN_FILE, "", Corrupt{"EOF while parsing a value at line 1 column 0"}},
  };
  for (const auto& [original, replacement, refusal] : cases) {
    std::string damaged(FOREIGN_FILE);
    // The original must occur in the text: otherwise find gives npos and replace throws
    // std::out_of_range, so a row that no longer matches FOREIGN_FILE cannot pass unnoticed. Only
    // the first match is replaced.
    damaged.replace(damaged.find(original), original.size(), replacement);
    EXPECT_THAT(read(damaged), FailsWith(refusal.fmt())) << damaged;
    EXPECT_EQ(test::read_text(path), damaged);
  }
}

TEST_F(Envelope, BodyBeyondTheCiphersLimitIsRefusedAndWritesNothing) {
  // A size that no body in memory can have, so the view covers one byte only; it is refused before it is
  // read.
  const std::uint8_t byte = 0;
  // The cipher's limit leaves room for its 16-byte tag below the largest size, so adding one does
  // not wrap round to zero.
  const ByteView body(&byte, crypto_aead_xchacha20poly1305_ietf_messagebytes_max() + 1);
  EXPECT_THAT(write_encrypted(path, Network::Testnet, passphrase, body),
              FailsWith(WalletError(error::Internal{"encryption failed"}).fmt()));
  EXPECT_FALSE(platform::path_exists(path));
}

TEST_F(Envelope, TellsAMissingFileFromAnUnreadableOne) {
  EXPECT_THAT(read_encrypted_versioned(path, passphrase),
              FailsWith(WalletError(error::FileNotFound{path}).fmt()));
  // A folder exists but cannot be read as a file, so it must give the general code and not count
  // as missing.
  EXPECT_EQ(read_encrypted_versioned(folder.path(), passphrase).error().code(), "Io");
}

}  // namespace
}  // namespace brimlet::storage
