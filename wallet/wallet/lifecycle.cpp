// Opening, creating, upgrading and saving a wallet's file, and the keys that follow from it.
#include <fmt/core.h>

#include "platform/codec/hex.h"
#include "platform/text.h"
#include "wallet/params.h"
#include "wallet/storage/envelope.h"
#include "wallet/storage/key_ahead.h"
#include "wallet/viewkey/decode.h"
#include "wallet/wallet/wallet.h"

namespace brimlet::wallet {
namespace {

Result<void> require_no_file(const Path& path) {
  if (platform::path_exists(path)) return fail(error::FileExists{platform::display_path(path)});
  return {};
}

/// A wallet can be made without a node, at the price of scanning the whole chain. A node of another chain
/// counts as none: its height could put the birthday after the first payments, which no rescan would find.
std::uint32_t next_block_or_first(const rpc::RpcConfig& node, Network network, platform::Clock& clock) {
  const auto client = rpc::Rpc::create(node, clock);
  if (!client || !sync::check_node_chain(*client, network, true)) return 1;
  // A node at height 2000 gives 2001, so a new wallet skips the blocks that exist already. If the
  // count cannot be had, the result is 1.
  return client->block_count().value_or(0) + 1;
}

template <class Pool>
Result<zcash::SpendingKey<Pool>> account_key(const keys::Seed& seed, Network network, std::string_view step) {
  return tx::during(step, zcash::SpendingKey<Pool>::from_seed(seed, params::coin_type(network)));
}

Result<KeyEntry> read_imported_key(Network network, const ImportedKey& stored) {
  // Bad hex and bytes that form no valid key end in the same error.
  const auto bytes = platform::secret_from_hex(stored.secret_hex.view());
  const auto secret = bytes ? keys::SecretKey::from_bytes(*bytes) : std::nullopt;
  if (!secret) return fail(error::CorruptWalletFile{"imported key"});
  // The address is worked out again from the key, so a file in which the two disagree does not
  // open, and no address is registered that its key cannot sign for.
  if (keys::address_of(network, *secret) != stored.address)
    return fail(error::CorruptWalletFile{"imported key/address mismatch"});
  return KeyEntry{*secret, std::nullopt, AddressScope::Imported};
}

}  // namespace

Path default_wallet_path(Network network) {
  return folders::wallets() / (platform::ascii_lower_case(name_of(network)) + ".wallet");
}

Result<Wallet> Wallet::open(const Path& path, const SecretString& passphrase, platform::Clock& clock) {
  // The lock comes before the read, and from_data then hands it to the wallet, so the file is
  // under the lock from reading to the last save.
  storage::WalletLock lock = TRY(storage::lock_wallet(path));
  const storage::DecryptedWallet file = TRY(storage::read_encrypted_versioned(path, passphrase));
  WalletData data = TRY(deserialize_wallet_data(file.body));
  // The network stands both in the envelope and in the encrypted body, and the two must agree
  // before keys are derived for it.
  if (data.network != file.network) return fail(error::CorruptWalletFile{"network mismatch"});

  Wallet wallet = TRY(from_data(std::move(data), path, passphrase, std::move(lock), clock));
  if (file.version == 1) TRY(wallet.migrate_v1());
  return wallet;
}

Result<std::pair<Wallet, keys::SeedPhrase>> Wallet::create(const Path& path, const SecretString& passphrase,
                                                           Network network, const rpc::RpcConfig& node,
                                                           platform::Clock& clock) {
  keys::SeedPhrase phrase = keys::SeedPhrase::generate();
  // Without a birthday, create_or_restore asks the node for the next block. That suits a fresh
  // phrase, which cannot have been paid before.
  Wallet wallet = TRY(create_or_restore(path, passphrase, network, node, phrase, std::nullopt, clock));
  return std::pair(std::move(wallet), std::move(phrase));
}

Result<Wallet> Wallet::restore_without_sync(const Path& path, const SecretString& passphrase,
                                            std::string_view phrase, Network network,
                                            const rpc::RpcConfig& node, std::optional<std::uint32_t> birthday,
                                            platform::Clock& clock) {
  const keys::SeedPhrase parsed = TRY(keys::SeedPhrase::parse(phrase));
  // An unknown birthday means block 1 here, not the node's height: a restored phrase may have been
  // paid in any block.
  return create_or_restore(path, passphrase, network, node, parsed, birthday.value_or(1), clock);
}

Result<Wallet> Wallet::create_or_restore(const Path& path, const SecretString& passphrase, Network network,
                                         const rpc::RpcConfig& node, const keys::SeedPhrase& phrase,
                                         std::optional<std::uint32_t> birthday, platform::Clock& clock) {
  TRY(node.validate());
  if (passphrase.empty()) return fail(error::Internal{"passphrase must not be empty"});
  // Checked before the lock as well, so that an existing file is reported as such and not as a
  // locked one.
  TRY(require_no_file(path));
  storage::WalletLock lock = TRY(storage::lock_wallet(path));
  TRY(require_no_file(path));  // Another program may have made it before the lock was ours.

  WalletData data{.seed_phrase = phrase.text(), .network = network, .rpc = node, .next_external = 1};
  data.sapling.emplace().restart_at(birthday ? *birthday : next_block_or_first(node, network, clock));
  // The keys are loaded before the first save, so a failure to derive them leaves no wallet file
  // behind.
  Wallet wallet = TRY(from_data(std::move(data), path, passphrase, std::move(lock), clock));
  TRY(wallet.save());
  return wallet;
}

// Opening and creating both come through here. The stored data decides which loader runs, and a
// wallet whose keys fail to load is never returned.
Result<Wallet> Wallet::from_data(WalletData data, const Path& path, const SecretString& passphrase,
                                 storage::WalletLock lock, platform::Clock& clock) {
  Wallet wallet(std::move(data), path, passphrase, std::move(lock), clock);
  TRY(wallet.data_.watch_only ? wallet.load_viewing_key() : wallet.load_spending_keys());
  return wallet;
}

// Fills in the viewing keys alone; no spending key is set and no transparent key registered.
Result<void> Wallet::load_viewing_key() {
  const auto decoded = viewkey::decode(network(), data_.watch_only->viewing_key.view());
  if (!decoded) return fail(error::CorruptWalletFile{"watch-only key: " + decoded.error().fmt()});
  keys_ = decoded->keys;
  return {};
}

Result<void> Wallet::load_spending_keys() {
  const keys::Seed root = TRY(seed());
  sapling_spending_keys_ = TRY(account_key<zcash::Sapling>(root, network(), "sapling zip32"));
  orchard_spending_key_ = TRY(account_key<zcash::Orchard>(root, network(), "orchard zip32"));
  keys_.orchard = orchard_spending_key_->full_viewing_key();
  // Mainnet has been Orchard only from its first block, so it keeps no Sapling part: no Sapling output is
  // decrypted and no Sapling address offered. The test networks keep it whole whatever the upgrade heights of
  // the moment say, since those come from the node, which may change; the era rules decide what may be
  // received or spent.
  if (network() != Network::Mainnet) keys_.sapling = sapling_spending_keys_->full_viewing_key();

  for (const AddressScope chain : TRANSPARENT_CHAINS) {
    // Registers the indexes below the next unused one: if that is 3, the keys 0, 1 and 2.
    for (std::uint32_t index = 0; index < next_index(chain); ++index)
      key_ring_.register_transparent_key(network(), TRY(KeyEntry::derive(network(), root, chain, index)));
  }
  // Imported keys come last. If one has the address of a derived key, the derived entry stays, and
  // with it its index and chain.
  for (const ImportedKey& stored : data_.imported)
    key_ring_.register_transparent_key(network(), TRY(read_imported_key(network(), stored)));
  return {};
}

/// Version 1 knew no Orchard, so its scan is done again.
Result<void> Wallet::migrate_v1() {
  const Path backup = platform::with_suffix(path_, ".v1.bak");
  // The backup must be made before save replaces the file, and it is a copy of the encrypted bytes
  // as they stand. One that exists already is kept, so a repeated migration does not overwrite it.
  if (!platform::path_exists(backup)) TRY(storage::atomic_write(backup, TRY(platform::read_file(path_))));
  data_.sapling->restart_at(data_.sapling->birthday);
  ++scan_epoch_;
  return save();
}

Result<void> Wallet::save() {
  // Set first, so that a failure in any step below leaves the wallet marked as changed and
  // save_if_changed tries again.
  unsaved_ = true;
  SecretString body = TRY(serialize_wallet_data(data_, saves_->last_body_size()));
  storage::SealingKey sealing = TRY(key_ahead_->take());
  TRY(saves_->write(saves_->take_number(), path_, network(), std::move(sealing), std::move(body)));
  unsaved_ = false;
  return {};
}

Result<void> Wallet::save_if_changed() { return unsaved_ || saves_->behind() ? save() : Result<void>{}; }

// Prepares a save that can be written later, apart from the wallet. The caller's object is
// replaced only after the sealing key has been obtained; if that fails, it stays as it was and the
// wallet still counts as changed.
Result<void> Wallet::stage_save_if_changed(PendingSave& save) {
  if (!unsaved_ && !saves_->behind()) return {};
  PendingSave staged;
  staged.sealing_ = TRY(key_ahead_->take());
  // A full copy, so the wallet may go on changing while the staged state waits to be written.
  staged.data_ = std::make_unique<WalletData>(data_);
  staged.path_ = path_;
  // The number is taken at staging, not at writing, so it reflects the order in which the states
  // arose.
  staged.number_ = saves_->take_number();
  // Must be matched by one expected_write_done, which write or the destructor sends. No step after
  // this one returns early.
  saves_->expect_write();
  staged.order_ = saves_.shared();
  save = std::move(staged);
  unsaved_ = false;  // Should the write fail, the order remembers it.
  return {};
}

// A moved-from object has a null order_, which marks it as holding no save, so its destructor
// reports nothing.
PendingSave::PendingSave(PendingSave&&) noexcept = default;

PendingSave& PendingSave::operator=(PendingSave&& other) noexcept {
  // The save held so far moves into a local, whose destructor reports it as failed when this
  // function ends. Plain member assignment would lose it without a word to its order.
  const PendingSave dropped(std::move(*this));
  order_ = std::move(other.order_);
  number_ = other.number_;
  path_ = std::move(other.path_);
  data_ = std::move(other.data_);
  sealing_ = std::move(other.sealing_);
  return *this;
}

// A staged save that is dropped unwritten counts as a failed one. The wallet cleared its unsaved
// mark at staging, so without this report the change would be forgotten.
PendingSave::~PendingSave() {
  if (!order_) return;
  order_->record_failure(number_);
  order_->expected_write_done();
}

Result<void> PendingSave::write() && {
  if (!order_) return {};
  // Taking the order out disarms the destructor, so the outcome is reported once, below.
  const std::shared_ptr<storage::SaveOrder> order = std::move(order_);
  // The lambda catches the early returns of TRY, so a failed serialization still reaches the two
  // reports after it.
  Result<void> written = [&]() -> Result<void> {
    const Network network = data_->network;
    SecretString body = TRY(serialize_wallet_data(*data_, order->last_body_size()));
    // Frees the copied wallet data before the write starts; the network was read out beforehand.
    data_.reset();
    return order->write(number_, path_, network, std::move(*sealing_), std::move(body));
  }();
  if (!written) order->record_failure(number_);
  order->expected_write_done();
  return written;
}

// The reason opens the message and runs on into a comma, so it must be a clause without a full
// stop, such as "this needs the seed".
Result<void> Wallet::require_seed(std::string_view reason) const {
  if (!data_.watch_only) return {};
  return fail(
      error::WatchOnly{fmt::format("{}, and this wallet has only a viewing key. It can show deposits and "
                                   "balances but never spend; send from the wallet that holds the seed.",
                                   reason)});
}

Result<keys::Seed> Wallet::seed() const {
  TRY(require_seed("this needs the seed"));
  return keys::SeedPhrase::parse(data_.seed_phrase.view()).map(&keys::SeedPhrase::to_seed);
}

Result<keys::SeedPhrase> Wallet::seed_phrase() const {
  TRY(require_seed("there is no seed to show"));
  return keys::SeedPhrase::parse(data_.seed_phrase.view());
}

bool Wallet::verify_seed(std::string_view phrase) const {
  if (data_.watch_only) return false;
  const auto parsed = keys::SeedPhrase::parse(phrase);
  // Compares the text of the parsed phrase, so differences that parsing evens out do not matter. A
  // phrase that does not parse is a plain no, not an error.
  return parsed && parsed->text() == data_.seed_phrase;
}

}  // namespace brimlet::wallet
