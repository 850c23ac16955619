// Wallets for tests and benchmarks.
#pragma once

#include "tests/node/test_node.h"
#include "tests/support/fake_clock.h"
#include "tests/support/results.h"
#include "tests/support/sandbox.h"
#include "wallet/storage/envelope.h"
#include "wallet/wallet/wallet.h"

namespace test {

inline constexpr std::string_view ALICE_PHRASE =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";
inline constexpr std::string_view BOB_PHRASE =
    "legal winner thank year wave sausage worth useful legal winner thank yellow";
/// A private key for Testnet and Regtest that belongs to neither phrase.
inline constexpr std::string_view FOREIGN_WIF = "cNj3zTdrLAMQtUhdFPPVJtRY7a3TdUF38ShW5MrJkVh1CVaeuEGU";

/// The address of FOREIGN_WIF.
std::string foreign_address();

/// The records of a wallet that has just been restored.
brimlet::wallet::WalletData new_wallet_data(std::string_view phrase, brimlet::Network network);

/// A user's computer: a home folder that holds the Sapling parameters, and a clock. A test has one at a time.
class Computer {
 public:
  Computer();
  /// Forgets the upgrade heights that a Regtest node has reported.
  ~Computer();

  /// A path that no wallet has yet.
  brimlet::Path new_path();
  /// Writes the file at the lowest key-derivation cost, which lasts until the wallet saves.
  brimlet::Path write(const brimlet::wallet::WalletData& data,
                      std::uint32_t version = brimlet::storage::WALLET_FILE_VERSION);
  /// The records as the file holds them now, whether or not the wallet is open.
  brimlet::wallet::WalletData read(const brimlet::Path& path) const;

  brimlet::Result<brimlet::wallet::Wallet> open(const brimlet::Path& path);
  brimlet::wallet::Wallet wallet(const brimlet::wallet::WalletData& data) { return must(open(write(data))); }
  /// A wallet that uses a Regtest node and has not synced yet.
  brimlet::wallet::Wallet wallet(std::string_view phrase, const TestNode& node);

  /// Signs, broadcasts and records; answers what the broadcast did.
  brimlet::Result<std::string> send(brimlet::wallet::Wallet& wallet, const brimlet::wallet::Preview& preview);

  const platform::SecretString passphrase{"correct horse"};
  FakeClock clock;

 private:
  TempDir home_;
  ScopedEnv home_variable_{"HOME", home_.path().string()};
  int wallets_ = 0;
};

/// While it lives, every save of the wallet fails. Afterwards its file is as it was.
class FailingSaves {
 public:
  explicit FailingSaves(const brimlet::wallet::Wallet& wallet);
  FailingSaves(const FailingSaves&) = delete;
  ~FailingSaves();

 private:
  brimlet::Path path_;
  std::string file_;
};

}  // namespace test
