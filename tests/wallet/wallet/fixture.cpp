/*
 * Builds wallets in a temporary home, writes and reads their encrypted files directly, and can
 * make their saves fail. Tests usually go from records to a file with write, then open it as a
 * wallet, and use read to see what was saved.
 */
#include "tests/wallet/wallet/fixture.h"

#include "platform/codec/base64.h"
#include "platform/crypto/aead.h"
#include "tests/support/sapling_parameters.h"
#include "wallet/params.h"

namespace test {

using namespace brimlet;
using wallet::Wallet;
using wallet::WalletData;

std::string foreign_address() {
  return keys::address_of(Network::Regtest, must(keys::parse_wif(Network::Regtest, FOREIGN_WIF)));
}

// A restore must produce these same records, since a lifecycle test compares the two whole.
WalletData new_wallet_data(std::string_view phrase, Network network) {
  return {.seed_phrase = SecretString(phrase),
          .network = network,
          .rpc = rpc::RpcConfig::default_for(network),
          .next_external = 1,
          .sapling = sapling::SaplingState{}};
}

Computer::Computer() { install_sapling_parameters(home_.path()); }

// The heights are global to the process, so without this the next test would start with those of
// the last node.
Computer::~Computer() {
  params::regtest_nu1_height = 0;
  params::regtest_nu2_height = 0;
}

Path Computer::new_path() { return home_ / "wallets" / (std::to_string(++wallets_) + ".wallet"); }

Path Computer::write(const WalletData& data, std::uint32_t version) {
  const platform::AeadNonce nonce{};
  const storage::KdfParams kdf{"argon2id", 8192, 1, 1, platform::to_base64(Bytes(16))};
  // The header text is authenticated along with the body, so it must be complete before
  // encryption. Only the header carries `version`; the body has the current format whatever
  // version is asked for.
  std::string file =
      storage::header_aad({"brimlet-wallet", version, data.network, kdf, platform::to_base64(nonce)});
  const Bytes ciphertext =
      platform::aead_encrypt(must(storage::derive_wallet_key(passphrase, kdf)), nonce,
                             must(serialize_wallet_data(data)).bytes(), platform::bytes_of(file))
          .value();
  // Position 1 is just after the opening brace, which makes the ciphertext the first field of the
  // JSON object.
  file.insert(1, R"("ciphertext":")" + platform::to_base64(ciphertext) + R"(",)");
  Path path = new_path();
  write_text(path, file);
  return path;
}

WalletData Computer::read(const Path& path) const {
  return must(
      wallet::deserialize_wallet_data(must(storage::read_encrypted_versioned(path, passphrase)).body));
}

Result<Wallet> Computer::open(const Path& path) { return Wallet::open(path, passphrase, clock); }

Wallet Computer::wallet(std::string_view phrase, const TestNode& node) {
  WalletData data = new_wallet_data(phrase, Network::Regtest);
  data.rpc = node.rpc_config();
  return wallet(data);
}

Result<std::string> Computer::send(Wallet& wallet, const wallet::Preview& preview) {
  const auto transaction = must(wallet.sign_send(preview));
  // A failed broadcast is not fatal here: the wallet has to record that outcome too, and the
  // caller gets it back.
  Result<std::string> outcome = transaction.send(wallet.data().rpc, clock);
  must(wallet.record_broadcast(transaction, outcome));
  return outcome;
}

// Permissions would not stop root, but nobody can rename a file over a folder.
FailingSaves::FailingSaves(const Wallet& wallet) : path_(wallet.path()), file_(read_text(path_)) {
  std::filesystem::remove(path_);
  std::filesystem::create_directory(path_);
}

FailingSaves::~FailingSaves() {
  std::filesystem::remove(path_);
  write_text(path_, file_);
}

}  // namespace test
