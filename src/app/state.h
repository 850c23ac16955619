// Everything that outlives one command.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <set>

#include "src/app/guarded.h"
#include "src/app/pending_setup.h"
#include "src/app/save_writer.h"
#include "src/app/sentences.h"
#include "src/app/snapshot.h"
#include "src/app/worker_control.h"
#include "src/settings/settings.h"
#include "wallet/wallet/wallet.h"

namespace brimlet::app {

using WalletSlot = Guarded<std::optional<wallet::Wallet>>;

/// Lock order: `wallet` before any other, and `settings` before `pending_setup`. No two others are held
/// together, and none is held while the node is asked.
struct AppState {
  platform::Clock& clock;
  const Path settings_dir;
  const std::optional<Path> wallet_dir;  ///< Nothing when the wallet files lie in their default folder.

  Guarded<settings::Settings> settings;
  /// Networks whose node the user changed in this run while their wallet was closed, which has yet to hear.
  Guarded<std::set<Network>> changed_while_locked;
  Guarded<std::optional<PendingSetup>> pending_setup;
  /// At most one: the latest, until it is confirmed or cancelled.
  Guarded<std::map<std::string, wallet::Preview>> kept_previews;

  /// Taken only through `lock_wallet_with_deadline`.
  WalletSlot wallet;
  std::atomic<bool> unlocked = false;
  Guarded<std::shared_ptr<const sapling::ScanProgress>> scan_progress;
  Guarded<StatusSnapshot> snapshot;
  /// Before the wallet goes, it has written all that was handed to it.
  SaveWriter saves;

  /// Last, so that its threads have ended before anything they use is destroyed.
  WorkerControl worker;
};

/// The slot is empty while the wallet is locked. Fails when others hold it beyond the deadline.
Outcome<WalletSlot::Guard> lock_wallet_with_deadline(AppState& state, std::chrono::seconds deadline);

}  // namespace brimlet::app

namespace brimlet::settings {

Path wallet_file_path(const app::AppState& state, Network network);
/// The wallet file of the network in use. Takes the settings' lock.
Path wallet_file_path(app::AppState& state);

}  // namespace brimlet::settings
