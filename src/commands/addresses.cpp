/*
 * Showing an address reads the snapshot and needs no wallet lock. Making one runs a wallet method
 * through use_wallet, which also writes the result into the snapshot while the wallet is still
 * held. A member pointer names the snapshot field throughout, so one helper serves several kinds
 * of address.
 */
#include "src/commands/addresses.h"

#include "src/commands/texts.h"
#include "src/worker/worker.h"

namespace brimlet::commands {
namespace {

using app::StatusSnapshot;
using qr::QrPayload;
using wallet::AddressInfo;
using CachedAddress = std::string StatusSnapshot::*;

Outcome<std::string> cached(AppState& state, CachedAddress which) {
  // The snapshot stays locked until this statement ends, so the copy is complete before a refresh
  // can change the field.
  std::string address = (*state.snapshot.lock()).*which;
  if (address.empty()) return refuse(WALLET_LOCKED);
  return address;
}

Outcome<void> require_sapling_payable(AppState& state) {
  const auto snapshot = state.snapshot.lock();
  if (!snapshot->sapling_allowed) return refuse(sapling_receive_note(*snapshot));
  return {};
}

/// The addresses just made, each with its place in the snapshot. The first is the one that was asked for.
using NewAddresses = std::vector<std::pair<CachedAddress, std::string>>;

Result<NewAddresses> new_transparent_address(Wallet& wallet) {
  const AddressInfo made = TRY(wallet.new_receive_address());
  return NewAddresses{{&StatusSnapshot::transparent_address, made.address}};
}

Result<NewAddresses> new_sapling_address(Wallet& wallet) {
  const AddressInfo made = TRY(wallet.new_sapling_address());
  return NewAddresses{{&StatusSnapshot::sapling_address, made.address}};
}

Result<NewAddresses> new_unified_address(Wallet& wallet) {
  const AddressInfo made = TRY(wallet.shielded_unified_address(TRY(wallet.advance_diversifier())));
  // Read after the diversifier has advanced. When Sapling is no longer allowed, a blank entry
  // takes its place and clears the snapshot's Sapling address.
  const AddressInfo sapling = TRY(wallet.sapling_allowed() ? wallet.sapling_address() : AddressInfo{});
  return NewAddresses{{&StatusSnapshot::unified_address, made.address},
                      {&StatusSnapshot::sapling_address, sapling.address}};
}

/// The new address is the one shown until the next refresh, which may prefer an older one that is unpaid.
Outcome<std::string> make_address(AppState& state, Result<NewAddresses> (*make)(Wallet&)) {
  // Holds the wallet's own failure apart from that of use_wallet, which covers a locked or busy
  // wallet. The first becomes a sentence only after the locks are released.
  Result<NewAddresses> made;
  const auto show = [&](StatusSnapshot& snapshot) {
    // After a failed make the list is empty, so the refreshed snapshot stays as it is.
    for (const auto& [which, address] : made.value_or(NewAddresses{})) snapshot.*which = address;
  };
  TRY(use_wallet(state, [&](Wallet& wallet) { made = make(wallet); }, show));
  const NewAddresses addresses = TRY(explained(std::move(made)));
  // A unified request yields two entries: the caller gets the unified address, and the Sapling one
  // goes only to the snapshot.
  return addresses.front().second;
}

}  // namespace

Outcome<QrPayload> receive_address(AppState& state) {
  return cached(state, &StatusSnapshot::transparent_address).and_then(qr::qr_payload);
}

Outcome<QrPayload> receive_shielded_address(AppState& state) {
  std::string address;
  {
    // One reading for all three tests, lest a wallet swap between them answer for two wallets at once.
    const auto snapshot = state.snapshot.lock();
    // Tested first because a snapshot without a wallet also has sapling_allowed false, and would
    // otherwise be answered with the Sapling note.
    if (snapshot->unified_address.empty()) return refuse(WALLET_LOCKED);
    if (!snapshot->sapling_allowed) return refuse(sapling_receive_note(*snapshot));
    address = snapshot->sapling_address;
  }
  if (address.empty()) return refuse(WALLET_LOCKED);
  return qr::qr_payload(std::move(address));
}

Outcome<QrPayload> receive_unified_address(AppState& state) {
  return cached(state, &StatusSnapshot::unified_address).and_then(qr::qr_payload);
}

Outcome<QrPayload> receive_new_address(AppState& state) {
  const auto address = TRY(make_address(state, new_transparent_address));
  // Reached only on success, and after use_wallet has let go of the wallet.
  worker::wake_worker(state.worker);
  return qr::qr_payload(address);
}

Outcome<QrPayload> receive_new_shielded_address(AppState& state) {
  // Asked of the snapshot beforehand, so a refusal neither waits for the wallet nor makes an
  // address.
  TRY(require_sapling_payable(state));
  return make_address(state, new_sapling_address).and_then(qr::qr_payload);
}

Outcome<QrPayload> receive_new_unified_address(AppState& state) {
  return make_address(state, new_unified_address).and_then(qr::qr_payload);
}

Outcome<std::string> import_key_blocking(AppState& state, const SecretString& wif) {
  const AddressInfo imported =
      TRY(with_wallet(state, [&](Wallet& wallet) { return wallet.import_wif(wif.view(), "Imported key"); }));
  worker::wake_worker(state.worker);
  return imported.address;
}

}  // namespace brimlet::commands
