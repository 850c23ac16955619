/*
 * Follows wallet files through creation, restoring, opening, upgrading and watch-only use. The
 * tests run against a simulated node where the chain matters, and compare the records in the
 * wallet or its file with what they expect. A wallet holds a lock on its file while it lives, so
 * the tests let one go before they open the same path again. Upgrade heights learned from a node
 * are shared by the whole process, which one test uses on purpose.
 */
#include "tests/node/unproven.h"
#include "tests/wallet/wallet/fixture.h"
#include "wallet/params.h"
#include "wallet/protocol/prefixes.h"
#include "zcash/unified.h"

namespace brimlet::wallet {
namespace {

using test::ALICE_PHRASE;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using testing::StartsWith;

class Lifecycle : public testing::Test {
 protected:
  // Takes the network and node settings from `data`, so a test that needs others must change
  // `data` first.
  Result<Wallet> restore(const Path& path, std::optional<std::uint32_t> birthday = std::nullopt) {
    return Wallet::restore_without_sync(path, computer.passphrase, ALICE_PHRASE, data.network, data.rpc,
                                        birthday, computer.clock);
  }

  test::Computer computer;
  WalletData data = test::new_wallet_data(ALICE_PHRASE, Network::Regtest);
};

/// The first external address of ALICE_PHRASE in the pool, whether or not its wallet offers one.
template <class Pool>
zcash::Address<Pool> alices_address(Network network) {
  // Derives the key from the phrase directly and not through a wallet, so it gives a Sapling
  // address on Mainnet too, where a wallet has none.
  const keys::Seed seed = must(keys::SeedPhrase::parse(ALICE_PHRASE)).to_seed();
  const auto key = must(zcash::SpendingKey<Pool>::from_seed(seed, params::coin_type(network)));
  return key.full_viewing_key().ivk(zcash::Scope::External).find_address(0)->address;
}

TEST_F(Lifecycle, ANewWalletIsBornAtTheNodesNextBlockAndIsOpenInOnePlace) {
  test::TestNode node({.height = 30});
  const auto create = [&](const Path& path, Network network = Network::Regtest) {
    return must(Wallet::create(path, computer.passphrase, network, node.rpc_config(), computer.clock));
  };
  const Path path = computer.new_path();
  // Held in an optional so that the wallet can be destroyed in the middle of the test, which
  // releases its lock.
  std::optional created = create(path);
  // Copied, because the reset below destroys the pair that holds the phrase.
  const keys::SeedPhrase phrase = created->second;
  EXPECT_THAT(phrase.words(), SizeIs(24));
  // The node is at block 30, so nothing before block 31 can pay the new wallet.
  EXPECT_EQ(created->first.data().sapling->birthday, 31);
  EXPECT_TRUE(must(created->first.sync()).caught_up);
  EXPECT_TRUE(computer.open(path).error().is<error::WalletInUse>());

  created.reset();
  const Wallet reopened = must(computer.open(path));
  EXPECT_TRUE(reopened.verify_seed(phrase.text().view()));
  EXPECT_FALSE(reopened.verify_seed(ALICE_PHRASE));

  // Only its genesis block tells this node from one of Testnet.
  EXPECT_EQ(create(computer.new_path(), Network::Testnet).first.data().sapling->birthday, 1);
  node.stop();
  // Creation works without a node too. With no height to go by, the birthday falls back to 1, and
  // no block is missed.
  EXPECT_EQ(create(computer.new_path()).first.data().sapling->birthday, 1);
}

TEST_F(Lifecycle, APhraseGivesTheSaplingKeysWhateverAnEarlierNodeSaidOfNu2) {
  test::TestNode with_sapling;
  const std::string address = must(computer.wallet(ALICE_PHRASE, with_sapling).sapling_address()).address;
  // The coins go to the address derived before any node reported NU2, so they are found later only
  // if the same Sapling key is derived again.
  with_sapling.fund(address, 100'000'000);
  test::TestNode orchard_only({.nu1 = 1, .nu2 = 1});
  // Syncing is what stores this node's upgrade heights for the process. The next assertion makes
  // sure that it did, or the rest would prove nothing.
  must(computer.wallet(ALICE_PHRASE, orchard_only).sync());
  ASSERT_TRUE(params::is_orchard_only(Network::Regtest));

  // This wallet is opened while Regtest still counts as Orchard only, and must have its Sapling
  // keys all the same.
  Wallet wallet = computer.wallet(ALICE_PHRASE, with_sapling);
  must(wallet.sync());
  EXPECT_EQ(wallet.local_balance().sapling, 100'000'000);
  EXPECT_EQ(must(wallet.sapling_address()).address, address);
}

TEST_F(Lifecycle, MainnetKeepsNoSaplingViewingKeyAndDecryptsNoSaplingOutput) {
  // Testnet is the control: the same Sapling output must be found there, which shows that on
  // Mainnet it is the missing key that hides it.
  for (const Network network : {Network::Mainnet, Network::Testnet}) {
    SCOPED_TRACE(name_of(network));
    const bool mainnet = network == Network::Mainnet;
    test::TestNode node({.network = network});
    data = test::new_wallet_data(ALICE_PHRASE, network);
    data.rpc = node.rpc_config();
    Wallet created =
        must(Wallet::create(computer.new_path(), computer.passphrase, network, data.rpc, computer.clock))
            .first;
    Wallet restored = must(restore(computer.new_path()));
    Wallet opened = computer.wallet(data);
    // Creating, restoring and opening are separate ways to a wallet, and each must leave out the
    // Sapling key on Mainnet.
    for (Wallet* wallet : {&created, &restored, &opened}) {
      const viewkey::ViewingKeys keys = must(wallet->begin_sync()).keys;
      EXPECT_EQ(keys.sapling.absent(), mainnet);
      EXPECT_TRUE(keys.orchard.full());
    }

    // Made without the wallet's send path, since no wallet would pay a Sapling address on Mainnet.
    node.inject(test::unproven_transaction<zcash::Sapling>({{alices_address<zcash::Sapling>(network), 7}}));
    node.inject(test::unproven_transaction<zcash::Orchard>({{alices_address<zcash::Orchard>(network), 5}}));
    node.mine();
    must(opened.sync());
    const sapling::SaplingState& scanned = *opened.data().sapling;
    EXPECT_EQ(scanned.tip->notes.size(), mainnet ? 0U : 1U);
    EXPECT_EQ(scanned.tip->orchard_notes.size(), 1U);
    // The Sapling tree goes on following the chain, so the stored state means what it meant.
    EXPECT_EQ(must(scanned.anchor()), node.tree<zcash::Sapling>().root());
  }
}

TEST_F(Lifecycle, ARestoreNeverReplacesAFile) {
  const Path path = computer.new_path();
  // The restore below uses the same path and succeeds, so this refusal must leave no file behind.
  EXPECT_THAT(Wallet::restore_without_sync(path, {}, ALICE_PHRASE, data.network, data.rpc, 1, computer.clock),
              FailsWith("internal error: passphrase must not be empty"));
  EXPECT_EQ(must(restore(path, 0)).data(), data);

  const std::string file = test::read_text(path);
  // The birthday differs from the first one, so a file written again would not have the same
  // records.
  EXPECT_THAT(restore(path, 7), FailsWith("wallet file already exists: " + path.string()));
  EXPECT_EQ(test::read_text(path), file);

  // No node is asked, so the birthday is kept as given, however high it is.
  const Wallet late = must(restore(computer.new_path(), 250'000));
  EXPECT_EQ(late.data().sapling->birthday, 250'000);
  // The first eight characters are the first word and its space. They are replaced by capitals and
  // two spaces, neither of which may change the seed.
  EXPECT_TRUE(late.verify_seed("ABANDON  " + std::string(ALICE_PHRASE.substr(8))));
}

TEST_F(Lifecycle, VersionOneIsBackedUpOnceAndScannedAgain) {
  // The old state has a scan point, a transaction and a birthday of 0, so the test can tell what
  // the upgrade drops from what it keeps.
  data.sapling = {.birthday = 0,
                  .next_diversifier = 9,
                  .current_diversifier = 8,
                  .tip = sapling::ScanPoint{50},
                  .txs = {{"a", {}}}};
  data.transparent.height = 50;
  const Path path = computer.write(data, 1);
  const Path backup = path.string() + ".v1.bak";
  const std::string original = test::read_text(path);

  must(computer.open(path));
  EXPECT_EQ(test::read_text(backup), original);
  EXPECT_EQ(must(storage::read_encrypted_versioned(path, computer.passphrase)).version, 2);
  // The scan point and transactions are gone and the birthday becomes 1, so the shielded scan
  // starts over. The diversifiers stay, and so does the transparent height of 50.
  data.sapling = {.birthday = 1, .next_diversifier = 9, .current_diversifier = 8};
  EXPECT_EQ(computer.read(path), data);

  // Puts the version 1 file back, so that the next open upgrades it again, this time with a backup
  // already in place. That backup must survive.
  test::write_text(path, original);
  test::write_text(backup, "an earlier backup");
  must(computer.open(path));
  EXPECT_EQ(test::read_text(backup), "an earlier backup");
}

TEST_F(Lifecycle, AFileThatContradictsItselfDoesNotOpenAndIsNotLeftLocked) {
  const auto with_key = [&](const std::string& secret_hex) {
    WalletData changed = data;
    changed.imported = {{SecretString(secret_hex), test::foreign_address()}};
    return computer.write(changed);
  };
  const Path other_header = computer.new_path();
  // Written directly, because Computer::write copies the network of the records into the header,
  // and here the two must differ: Mainnet outside, Regtest inside.
  must(storage::write_encrypted(other_header, Network::Mainnet, computer.passphrase,
                                must(serialize_wallet_data(data)).bytes()));
  WalletData watching = data;
  watching.watch_only = {SecretString("nonsense"), "ufvk"};

  // The key `01` is too short. The one of 64 ones has the right length, but its address is not the
  // one stored beside it.
  const std::pair<Path, std::string> cases[] = {
      {other_header, "network mismatch"},
      {with_key("01"), "imported key"},
      {with_key(std::string(64, '0')), "imported key"},
      {with_key(std::string(64, '1')), "imported key/address mismatch"},
  };
  for (const auto& [path, fault] : cases) {
    EXPECT_THAT(computer.open(path), FailsWith("wallet file is corrupt: " + fault));
    // Taking the lock succeeds only if the failed open has released it.
    EXPECT_THAT(storage::lock_wallet(path), Succeeds());
  }
  EXPECT_THAT(computer.open(computer.write(watching)),
              FailsWith(StartsWith("wallet file is corrupt: watch-only key: invalid key")));
}

TEST_F(Lifecycle, AWatchOnlyWalletSeesDepositsAndRefusesAllThatNeedsAKey) {
  test::TestNode node({.nu1 = 1});
  // The address comes from the wallet that has the seed. The watch-only wallet below shares only
  // the viewing key, so finding this deposit proves that the two match.
  const std::string address = must(computer.wallet(data).unified_address()).address;
  node.fund(address, 80'000, "watched");

  const auto key = must(zcash::SpendingKey<zcash::Orchard>::from_seed(
      must(keys::SeedPhrase::parse(ALICE_PHRASE)).to_seed(), 1));
  const std::string ufvk =
      must(zcash::unified::encode(prefixes_of(data.network).unified_fvk,
                                  {{zcash::unified::Typecode::Orchard, key.full_viewing_key().bytes()}}));
  // There is no seed phrase, and the viewing key has an Orchard part only. That is why a Sapling
  // address is refused below while a unified one is given.
  Wallet wallet = computer.wallet({.network = data.network,
                                   .rpc = node.rpc_config(),
                                   .watch_only = WatchOnlyData{SecretString(ufvk), "ufvk"}});
  // Without a seed there are no transparent addresses to look for.
  EXPECT_THAT(must(wallet.begin_sync()).discovery, IsEmpty());
  must(wallet.sync());
  EXPECT_EQ(wallet.local_balance().orchard, 80'000);
  EXPECT_THAT(wallet.local_history(1).at(0).memos, ElementsAre("watched"));
  EXPECT_THAT(wallet.unified_address(), Succeeds());
  EXPECT_THAT(wallet.sapling_address(),
              FailsWith("watch-only wallet: this watch-only wallet has no Sapling key"));
  // The viewing key does come from this phrase, but the wallet holds no seed to compare it with.
  EXPECT_FALSE(wallet.verify_seed(ALICE_PHRASE));

  // Some of these calls get empty arguments, such as the preview for sign_send. The missing key
  // must be reported before the arguments are looked at, or another error would come back.
  const std::pair<WalletError, std::string> refusals[] = {
      {wallet.receive_address().error(), "this needs the seed"},
      {wallet.current_addresses().error(), "a watch-only wallet has no transparent addresses"},
      {wallet.import_wif(test::FOREIGN_WIF, {}).error(), "importing a private key"},
      {wallet.preview_send_memo(address, 1'000, "").error(), "sending needs a spending key"},
      {wallet.preview_send_shielded(address, 1'000, "").error(), "sending needs a spending key"},
      {wallet.preview_sweep(address).error(), "sweeping needs a spending key"},
      {wallet.preview_sweep_from("", address).error(), "sweeping needs a spending key"},
      {wallet.shield_impl(std::nullopt).error(), "shielding needs a spending key"},
      {wallet.preview_move_to_orchard().error(), "moving notes needs a spending key"},
      {wallet.sign_send({}).error(), "signing needs a spending key"},
  };
  for (const auto& [refusal, reason] : refusals) {
    EXPECT_EQ(refusal.fmt(), "watch-only wallet: " + reason +
                                 ", and this wallet has only a viewing key. It can show deposits and "
                                 "balances but never spend; send from the wallet that holds the seed.");
  }
}

}  // namespace
}  // namespace brimlet::wallet
