// Files of the build before the ciphertext was written in pieces and decrypted in place: `files/` holds one
// that it wrote, of `test::sample_wallet()`.
#include <gmock/gmock.h>

#include "platform/codec/base64.h"
#include "tests/support/results.h"
#include "tests/support/sandbox.h"
#include "tests/wallet/storage/sample_wallet.h"
#include "wallet/storage/save_order.h"

namespace brimlet::storage {
namespace {

const SecretString PASSPHRASE("the earlier build's passphrase");

TEST(EarlierBuild, ItsFileOpensWithEveryNoteCheckpointAndTransaction) {
  const DecryptedWallet file =
      must(read_encrypted_versioned(Path(STORAGE_FILES) / "earlier_build.wallet", PASSPHRASE));
  EXPECT_EQ(must(wallet::deserialize_wallet_data(file.body)), test::sample_wallet());
}

// That build read the ciphertext as one Base64 text, which a filled piece in its middle would spoil.
TEST(EarlierBuild, AFileWrittenInManyPiecesIsOneBase64Text) {
  const test::TempDir folder;
  const Path path = folder / "regtest.wallet";
  const wallet::WalletData data = test::sample_wallet(200'001);
  const SecretString body = must(wallet::serialize_wallet_data(data));
  ASSERT_GT(body.size(), 6U << 20);  // Three pieces at least.
  SaveOrder order;
  must(order.write(order.take_number(), path, Network::Regtest, must(fresh_sealing_key(PASSPHRASE)),
                   SecretString(body.view())));

  const std::string text = test::read_text(path);
  const std::string name = R"("ciphertext": ")";
  const std::size_t start = text.find(name) + name.size();
  const std::optional<Bytes> ciphertext =
      platform::from_base64(text.substr(start, text.find('"', start) - start));
  ASSERT_TRUE(ciphertext);
  EXPECT_EQ(ciphertext->size(), body.size() + 16);
  EXPECT_EQ(must(wallet::deserialize_wallet_data(must(read_encrypted_versioned(path, PASSPHRASE)).body)),
            data);

  // Pieces are decoded two at a time: damage to the second of a pair is found too.
  std::string damaged = text;
  damaged[start + (4U << 20) + 5] = '!';
  test::write_text(path, damaged);
  EXPECT_THAT(read_encrypted_versioned(path, PASSPHRASE),
              FailsWith(WalletError(error::CorruptWalletFile{"bad ciphertext"}).fmt()));
}

}  // namespace
}  // namespace brimlet::storage
