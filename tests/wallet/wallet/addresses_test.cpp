/*
 * Opens wallets from hand-edited data and checks which addresses they offer, how single keys are
 * imported and when a pending payment counts as the wallet's own. A test Computer keeps the wallet
 * files, and several tests read a file back, because an address or key that was handed out has to
 * survive reopening. The expected transparent addresses are derived from the seed phrase here,
 * independently of the wallet.
 */
#include "platform/codec/base58.h"
#include "tests/wallet/wallet/fixture.h"
#include "wallet/orchard_pool/address.h"
#include "wallet/sapling/address.h"

namespace brimlet::wallet {
namespace {

using testing::SizeIs;
using testing::StartsWith;

class Addresses : public testing::Test {
 protected:
  // Uses the network that data holds at the time of the call, so a test that changes it must do so
  // first.
  keys::SecretKey secret_at(keys::Scope scope, std::uint32_t index) const {
    return must(keys::derive_secret(data.network, must(keys::SeedPhrase::parse(test::ALICE_PHRASE)).to_seed(),
                                    scope, index));
  }
  std::string external(std::uint32_t index) const {
    return keys::address_of(data.network, secret_at(keys::Scope::External, index));
  }

  test::Computer computer;
  WalletData data = test::new_wallet_data(test::ALICE_PHRASE, Network::Testnet);
};

TEST_F(Addresses, OnlyAnExternalAddressThatNobodyPaidIsOffered) {
  // Two external addresses, 0 and 1, and one internal have been handed out.
  data.next_external = 2;
  data.next_internal = 1;
  // A coin on address 0 marks it as used, so address 1 is offered again and no new one is made.
  data.transparent.utxos = {{{.address = external(0)}}};
  EXPECT_EQ(must(computer.wallet(data).receive_address()),
            (AddressInfo{external(1), "m/44'/1'/0'/0/1", std::nullopt, 1}));

  // A recorded output marks an address as used even when its coin is gone. The output without an
  // address must be passed over.
  data.transparent.txs["spent since"].outputs = {{5, std::nullopt}, {5, external(1)}};
  Wallet wallet = computer.wallet(data);
  // Only looks: it still shows the used address 1, whereas receive_address moves on to 2.
  EXPECT_EQ(must(wallet.current_addresses()).transparent.address, external(1));
  EXPECT_EQ(must(wallet.receive_address()).address, external(2));
  // Asking again gives the same address, since nobody has paid it in between.
  EXPECT_EQ(must(wallet.receive_address()).address, external(2));
  EXPECT_EQ(computer.read(wallet.path()).next_external, 3);
}

TEST_F(Addresses, AKeyIsImportedOnceAndADerivedOneNotAtAll) {
  data.next_internal = 1;
  Wallet wallet = computer.wallet(data);
  const AddressInfo imported{
      .address = test::foreign_address(), .label = "paper", .scope = AddressScope::Imported};
  EXPECT_EQ(must(wallet.import_wif(test::FOREIGN_WIF, "paper")), imported);

  // Reopened from the file, to show that the import was saved and is recognised from there.
  wallet = computer.wallet(computer.read(wallet.path()));
  // The first label stays; a second import changes nothing and returns the existing record.
  EXPECT_EQ(must(wallet.import_wif(test::FOREIGN_WIF, "again")), imported);

  // Testnet's key format: the version byte 0xEF, 32 bytes of key, then a 1 for a compressed public
  // key.
  Bytes wif = {0xEF};
  platform::append(wif, secret_at(keys::Scope::Internal, 0).bytes());
  wif.push_back(1);
  // A key the seed already gives is answered with its derivation path, and the list of imports
  // below still holds one entry.
  EXPECT_EQ(must(wallet.import_wif(platform::to_base58check(wif), "change")).path, "m/44'/1'/0'/1/0");
  EXPECT_THAT(wallet.data().imported, SizeIs(1));
}

TEST_F(Addresses, AnImportSucceedsOnlyOnceTheKeyIsInTheFile) {
  Wallet wallet = computer.wallet(data);
  {
    const test::FailingSaves failing(wallet);
    // Had the first failure left the key in memory, the second attempt would find it there and
    // report success for a key that is not in the file.
    for (int attempt = 0; attempt < 2; ++attempt)
      EXPECT_THAT(wallet.import_wif(test::FOREIGN_WIF, {}), FailsWith(StartsWith("I/O error")));
  }
  must(wallet.import_wif(test::FOREIGN_WIF, {}));
  EXPECT_THAT(computer.read(wallet.path()).imported, SizeIs(1));
}

TEST_F(Addresses, SaplingAndUnifiedAddressesMoveOnTogether) {
  Wallet wallet = computer.wallet(data);
  // The current address, not a new one; the first unified address must share its index.
  AddressInfo sapling = must(wallet.sapling_address());
  for (int round = 0; round < 3; ++round) {
    const AddressInfo unified = must(wallet.unified_address());
    const std::string index = std::to_string(sapling.index.value());
    EXPECT_EQ(sapling.path, "m_Sapling/32'/1'/0' d" + index);
    EXPECT_EQ(unified.path, "m_Orchard/32'/1'/0' + m_Sapling/32'/1'/0' d" + index);
    // The same index also has to mean the same Sapling receiver inside the unified address.
    EXPECT_EQ(must(orchard_pool::decode_unified(data.network, unified.address))->sapling,
              sapling::decode_address(data.network, sapling.address).value());

    const AddressInfo next = must(wallet.new_sapling_address());
    // Greater, not one more, because indices without a Sapling address are skipped.
    EXPECT_GT(next.index, sapling.index);
    sapling = next;
  }
  EXPECT_EQ(must(computer.wallet(computer.read(wallet.path())).current_addresses()).shielded, sapling);
}

TEST_F(Addresses, APendingPaymentStaysInTheWalletOnlyWhenEveryReceiverIsItsOwn) {
  const Wallet alice = computer.wallet(data);
  const Wallet bob = computer.wallet(test::new_wallet_data(test::BOB_PHRASE, data.network));
  // A unified address with one wallet's Orchard receiver and the other's Sapling receiver.
  const auto mixed = [&](const Wallet& in_orchard, const Wallet& in_sapling) {
    const auto receivers = [&](const Wallet& wallet) {
      return must(orchard_pool::decode_unified(data.network, must(wallet.unified_address()).address)).value();
    };
    return must(orchard_pool::encode_unified(data.network, receivers(in_orchard).orchard.value(),
                                             receivers(in_sapling).sapling));
  };
  // To itself the wallet loses only the fee of 7; to anyone else 100 + 7. Index 40 was never
  // handed out, yet it is recognised. One foreign receiver is enough to make the payment an
  // outgoing one, whichever pool it is in.
  const std::pair<std::string, std::int64_t> cases[] = {
      {must(alice.sapling_address()).address, -7},
      {must(alice.shielded_unified_address(40)).address, -7},
      {must(bob.sapling_address()).address, -107},
      {mixed(alice, bob), -107},
      {mixed(bob, alice), -107},
  };
  for (const auto& [to, amount] : cases) {
    data.pending = {{.txid = "sent", .to = to, .amount = 100, .fee = 7}};
    EXPECT_EQ(computer.wallet(data).local_history(1).at(0).amount, amount) << to;
  }
}

TEST_F(Addresses, MainnetHasOrchardAddressesOnly) {
  data.network = Network::Mainnet;
  // The current address below is still d0; the 5 appears when the diversifier is advanced.
  data.sapling->next_diversifier = 5;
  Wallet wallet = computer.wallet(data);
  const AddressInfo shielded = must(wallet.current_addresses()).shielded;
  EXPECT_EQ(shielded.path, "m_Orchard/32'/8733'/0' d0");
  EXPECT_FALSE(must(orchard_pool::decode_unified(data.network, shielded.address))->sapling);
  EXPECT_THAT(wallet.new_sapling_address(),
              FailsWith(StartsWith("Brimlet Mainnet is Orchard only and has no Sapling")));
  EXPECT_TRUE(must(wallet.advance_diversifier()) == 5);

  // 2^64 is one more than 64 bits can hold: the path prints it in full, but the numeric index is
  // left empty.
  const AddressInfo far = must(wallet.shielded_unified_address(zcash::DiversifierIndex{1} << 64));
  EXPECT_EQ(far.path, "m_Orchard/32'/8733'/0' d18446744073709551616");
  EXPECT_FALSE(far.index);
}

}  // namespace
}  // namespace brimlet::wallet
