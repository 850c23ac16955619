#pragma once

#include "tests/wallet/wallet/fixture.h"
#include "wallet/viewkey/viewing_keys.h"

namespace fuzz {

/// A short Regtest chain that pays one wallet in every pool, and that wallet's records at two moments.
class Scene {
 public:
  /// Made on first use, and the same for every input.
  static Scene& get();

  /// Undoes what the last input did to the node and the computer, and opens a wallet of these records.
  brimlet::Result<brimlet::wallet::Wallet> open(const brimlet::wallet::WalletData& data);

  /// One pass, and then what a user could do with its result short of paying.
  void exercise(brimlet::wallet::Wallet& wallet);

  test::Computer computer;
  test::TestNode node;
  /// Just restored.
  brimlet::wallet::WalletData fresh;
  /// With coins, notes, an imported key and a pending payment. The node has since abandoned its last block.
  brimlet::wallet::WalletData used;
  brimlet::viewkey::ViewingKeys keys;
  std::string transparent_address;
  std::string sapling_address;
  std::string unified_address;

 private:
  Scene();

  brimlet::Path last_file_;
};

/// The text of a Regtest unified viewing key of the scene's wallet.
std::string viewing_key_text(bool full);

}  // namespace fuzz
