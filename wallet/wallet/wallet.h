// The open wallet. Each group of its operations has a source file of its own, named in the group's heading.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "wallet/keys/seed_phrase.h"
#include "wallet/storage/disk.h"
#include "wallet/storage/save_order.h"
#include "wallet/storage/wallet_data.h"
#include "wallet/sync/pass.h"
#include "wallet/tx/build.h"
#include "wallet/viewkey/viewing_keys.h"
#include "wallet/wallet/balance.h"
#include "wallet/wallet/era.h"
#include "wallet/wallet/history.h"
#include "wallet/wallet/key_ring.h"
#include "wallet/wallet/preview_state.h"
#include "wallet/wallet/signed_transaction.h"

namespace brimlet::storage {
class KeyAhead;
}  // namespace brimlet::storage

namespace brimlet::wallet {

Path default_wallet_path(Network network);

struct SyncReport {
  std::optional<std::uint32_t> scanned;  ///< The shielded scan's height.
  std::uint32_t node_tip = 0;
  std::uint32_t new_addresses = 0;  ///< Derived because another copy of the wallet has used them.
  std::uint32_t coins = 0;
  bool caught_up = false;

  bool operator==(const SyncReport&) const = default;
};

/// A save whose state was taken under the wallet's lock, for its caller to write once it has let the lock go,
/// so that no command waits for the write. Its copy shares the scan's checkpoints with the wallet.
class PendingSave {
 public:
  PendingSave() = default;
  PendingSave(PendingSave&&) noexcept;
  PendingSave& operator=(PendingSave&&) noexcept;
  /// One that is dropped unwritten leaves the wallet to save again at its next pass.
  ~PendingSave();

  /// Nothing when no change was to be saved.
  explicit operator bool() const { return order_ != nullptr; }
  /// Does nothing when a later save has been written meanwhile. After a failure the wallet's next pass saves
  /// again.
  Result<void> write() &&;

 private:
  friend class Wallet;

  std::shared_ptr<storage::SaveOrder> order_;
  std::uint64_t number_ = 0;
  Path path_;
  std::unique_ptr<WalletData> data_;
  std::optional<storage::SealingKey> sealing_;
};

/// Holds its file's lock for as long as it lives, and has saved every change by the time an operation
/// succeeds. A change whose save failed stays in memory, and the next sync pass tries again. It serves one
/// caller at a time. Its clock must outlive it.
class Wallet {
 public:
  // The file: lifecycle.cpp

  /// Upgrades a file of version 1, after making a backup.
  static Result<Wallet> open(const Path& path, const SecretString& passphrase, platform::Clock& clock);
  /// Asks the node for its height, so that the scan can skip what lies before the wallet.
  static Result<std::pair<Wallet, keys::SeedPhrase>> create(const Path& path, const SecretString& passphrase,
                                                            Network network, const rpc::RpcConfig& node,
                                                            platform::Clock& clock);
  /// Without a birthday the scan starts at block 1.
  static Result<Wallet> restore_without_sync(const Path& path, const SecretString& passphrase,
                                             std::string_view phrase, Network network,
                                             const rpc::RpcConfig& node,
                                             std::optional<std::uint32_t> birthday, platform::Clock& clock);

  Wallet(Wallet&&) noexcept;
  Wallet& operator=(Wallet&&) noexcept;
  ~Wallet();

  /// Whether `phrase` is the wallet's own, whatever its letter case and spacing.
  bool verify_seed(std::string_view phrase) const;
  /// To be shown to the user.
  Result<keys::SeedPhrase> seed_phrase() const;

  // What it knows: wallet.cpp

  const WalletData& data() const { return data_; }
  Network network() const { return data_.network; }
  const Path& path() const { return path_; }
  /// The node's tip when a pass has seen it, else the height of the transparent data.
  std::uint32_t height() const;
  Era era() const { return {network(), height() + 1}; }
  bool shielded_only() const { return era().shielded_only(); }
  bool sapling_allowed() const { return era().sapling_allowed(); }

  Balance local_balance() const;
  std::vector<HistoryEntry> local_history(std::size_t limit) const;

  // Transparent addresses: transparent_addresses.cpp

  /// The first external address that nobody has paid yet; derives one when there is none.
  Result<AddressInfo> receive_address();
  Result<AddressInfo> new_receive_address();
  /// A key that the wallet holds already changes nothing, not even its label.
  Result<AddressInfo> import_wif(std::string_view wif, std::optional<std::string> label);
  /// Derives nothing: when every external address has been paid, the last is shown again.
  Result<CurrentAddresses> current_addresses() const;

  // Shielded addresses, both kinds at one diversifier index: shielded_addresses.cpp

  Result<AddressInfo> sapling_address() const;
  Result<AddressInfo> unified_address() const;
  Result<AddressInfo> shielded_unified_address(zcash::DiversifierIndex index) const;
  /// Moves both kinds on, and answers the new index.
  Result<zcash::DiversifierIndex> advance_diversifier();
  Result<AddressInfo> new_sapling_address();

  // Following the chain: syncing.cpp

  /// A pass is `begin_sync`, `SyncJob::run` and `finish_sync`. The wallet is free for others during the
  /// second.
  Result<sync::SyncJob> begin_sync();
  /// When a part of the pass failed, keeps the other parts and answers that failure.
  Result<SyncReport> finish_sync(sync::SyncOutcome outcome);
  /// The same, leaving what is to be saved in `save`, which the caller writes, also after a failure.
  Result<SyncReport> finish_sync(sync::SyncOutcome outcome, PendingSave& save);
  /// Runs passes until the wallet has caught up.
  Result<SyncReport> sync();
  /// Forgets the shielded scan; answers the height that it starts over at, by default the birthday.
  Result<std::uint32_t> reset_scan(std::optional<std::uint32_t> start);
  Result<void> set_rpc_config(rpc::RpcConfig node);

  /// What the last pass learned about the node.
  const std::optional<sync::NodeSnapshot>& node_snapshot() const { return node_snapshot_; }
  /// May be read while another thread uses the wallet.
  const std::shared_ptr<sapling::ScanProgress>& scan_progress() const { return scan_progress_; }

  // Previews, which reserve and save nothing: previews.cpp

  /// Pays from transparent coins, to any kind of address. An empty memo is none.
  Result<Preview> preview_send_memo(std::string_view to, std::uint64_t amount, std::string_view memo);
  /// Pays from notes.
  Result<Preview> preview_send_shielded(std::string_view to, std::uint64_t amount, std::string_view memo);
  /// Sends the transparent coins whole: all of them, or those of one of the wallet's addresses.
  Result<Preview> preview_sweep(std::string_view to);
  Result<Preview> preview_sweep_from(std::string_view source, std::string_view to);
  /// Moves the transparent coins, mature mined ones included, to the wallet's own shielded address.
  Result<Preview> shield_impl(const std::optional<std::string>& source);
  Result<Preview> preview_shield_from(std::string_view source);
  Result<Preview> preview_move_to_orchard();

  // Paying: signing.cpp

  /// Signs a preview once and holds back what it spends. After `NotSynced`, and after no other refusal, the
  /// same preview may be tried again.
  Result<SignedTransaction> sign_send(const Preview& preview);
  /// Frees the inputs of a transaction that the node refused; keeps any other for later passes to send again.
  Result<void> record_broadcast(const SignedTransaction& transaction, const Result<std::string>& outcome);
  /// The same, leaving what is to be saved in `save`, which the caller writes once it has let the lock go.
  Result<void> record_broadcast(const SignedTransaction& transaction, const Result<std::string>& outcome,
                                PendingSave& save);

  // Switches, which are not stored

  /// Whether previews and signing begin with `sync`. A program that runs its own passes turns this off.
  bool sync_before_send = true;
  /// Whether mature mined coins may be paid out without being shielded first.
  bool allow_unshielded_coinbase = false;

 private:
  Wallet(WalletData data, Path path, SecretString passphrase, storage::WalletLock lock,
         platform::Clock& clock);

  // lifecycle.cpp
  static Result<Wallet> from_data(WalletData data, const Path& path, const SecretString& passphrase,
                                  storage::WalletLock lock, platform::Clock& clock);
  /// Asks the node for the birthday when none is given.
  static Result<Wallet> create_or_restore(const Path& path, const SecretString& passphrase, Network network,
                                          const rpc::RpcConfig& node, const keys::SeedPhrase& phrase,
                                          std::optional<std::uint32_t> birthday, platform::Clock& clock);
  Result<void> load_viewing_key();
  Result<void> load_spending_keys();
  Result<void> migrate_v1();
  Result<void> save();
  Result<void> save_if_changed();
  /// Takes what `save_if_changed` would write, for a `PendingSave` to write.
  Result<void> stage_save_if_changed(PendingSave& save);
  /// Takes note of what the broadcast did; answers whether that changed the records.
  bool note_broadcast(const SignedTransaction& transaction, const Result<std::string>& outcome);
  Result<keys::Seed> seed() const;
  /// Refuses a watch-only wallet, in a text that opens with `reason`.
  Result<void> require_seed(std::string_view reason) const;

  // wallet.cpp
  std::optional<std::uint32_t> scanned_height() const;

  // transparent_addresses.cpp
  std::uint32_t& next_index(AddressScope chain);
  /// Registers the chain's next key and answers its address. The caller saves.
  Result<std::string> derive_next_address(AddressScope chain);
  /// The address that a chain has or will have at `index`, without registering its key. Stretching the phrase
  /// into the seed is slow, so `root` keeps the seed for the next call once an address needed it.
  Result<std::string> address_at(AddressScope chain, std::uint32_t index, std::optional<keys::Seed>& root);
  AddressInfo address_info(const std::string& address) const;
  std::optional<std::string> first_unused_address() const;

  // shielded_addresses.cpp
  bool sapling_usable() const;
  /// `index`, or while Sapling is usable the first from there on that has a Sapling address.
  Result<zcash::DiversifierIndex> first_usable_index(zcash::DiversifierIndex index) const;
  /// Where change goes. It is never handed out, and empty without the pool's full viewing key.
  std::string own_shielded_address(OwnPool pool) const;
  /// Whether a payment to this text comes back to the wallet, whichever of its shielded receivers is paid.
  bool owns_shielded_address(std::string_view text) const;

  // syncing.cpp
  /// Whether a pass has checked the node, genesis block included, under the present settings.
  bool node_checked() const { return node_snapshot_.has_value(); }
  Result<std::vector<sync::DiscoveryAddress>> look_ahead();
  /// Answers how many addresses it derived.
  Result<std::uint32_t> derive_used_addresses(const sync::TransparentFetch& fetch);
  Result<void> sync_if_needed();
  Result<void> check_send_gate() const;
  /// Both of the above: how every preview and every signing makes sure that it sees the chain as it is.
  Result<void> catch_up();

  // previews.cpp
  /// Resolves what was typed, catches up, and chooses the receiver that can be paid then.
  Result<Recipient> payable_recipient(std::string_view to, std::string_view memo);
  Result<std::string> own_source(std::string_view typed) const;
  Result<Preview> sweep(const std::optional<std::string>& source, std::string_view to);
  Result<Preview> sweep_shielded(const std::optional<std::string>& source, std::string_view to);
  Result<Preview> keep_transparent_preview(std::string_view to, const keys::TransparentAddress& destination,
                                           tx::TxPlan plan, bool sweep);
  Result<Preview> keep_shielded_preview(std::string_view to, shield::ShieldedPlan plan, PreviewKind kind,
                                        bool sweep);
  Preview keep(Preview preview, PreviewPlan plan);

  // signing.cpp
  Result<PreviewState> take_preview(const Preview& preview);
  Result<tx::BuiltTransaction> build(const TransparentPayment& payment, const PreviewState& state);
  Result<tx::BuiltTransaction> build(const shield::ShieldedPlan& plan, const PreviewState& state) const;
  /// Derives the previewed change address for good, and answers its key's hash.
  Result<keys::Hash160> commit_change_address(const TransparentPayment& payment, const Preview& preview);

  WalletData data_;       ///< Always has a scan state.
  bool unsaved_ = false;  ///< The file may lack something of `data_`.
  Path path_;
  SecretString passphrase_;                       ///< Every save encrypts anew.
  std::unique_ptr<storage::KeyAhead> key_ahead_;  ///< Of the next save.
  storage::SaveLine saves_;                       ///< Holds the file's lock.
  platform::Clock* clock_;

  viewkey::ViewingKeys keys_;
  // A watch-only wallet has neither. Each serves both scopes.
  std::optional<zcash::SpendingKey<zcash::Sapling>> sapling_spending_keys_;
  std::optional<zcash::SpendingKey<zcash::Orchard>> orchard_spending_key_;
  KeyRing key_ring_;
  std::map<std::pair<AddressScope, std::uint32_t>, std::string> address_cache_;

  std::map<std::string, PreviewState> previews_;     ///< By id.
  std::optional<sync::NodeSnapshot> node_snapshot_;  ///< Dropped when the node settings change.
  std::shared_ptr<sapling::ScanProgress> scan_progress_ = std::make_shared<sapling::ScanProgress>();
  /// Counts the resets of the scan, so that a pass begun before one cannot undo it.
  std::uint64_t scan_epoch_ = 0;
  /// Where the node's chain stood when a pass fetched the transparent records that `data_` holds, and which
  /// addresses it asked about. Dropped by a fetch that fails and by other node settings.
  struct TransparentFetched {
    sync::ChainTip tip;
    std::vector<std::string> addresses;
    std::vector<sync::DiscoveryAddress> discovery;
  };
  std::optional<TransparentFetched> transparent_fetched_;
  /// Made from `data_.transparent` for the first pass that needs it, and again once that has changed.
  platform::Shared<sync::KnownTxs> known_txs_;
  /// What passes scan on, shared by all until a pass changes the scan state, or its records of `pending`.
  platform::Shared<sapling::SaplingState> pass_state_;
  std::vector<std::string> pass_state_pending_;  ///< The ids of the pending transactions, as it was made.
};

}  // namespace brimlet::wallet
