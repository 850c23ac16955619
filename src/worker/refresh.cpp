/*
 * Copies what the wallet holds into the snapshot in place, while the caller in sync_loop.cpp holds
 * the locks of both.
 */
#include "src/worker/refresh.h"

#include "wallet/params.h"

namespace brimlet::worker {

void refresh_snapshot(app::StatusSnapshot& snapshot, const wallet::Wallet& wallet) {
  constexpr std::size_t HISTORY_LIMIT = 500;
  const auto& data = wallet.data();

  snapshot.network = wallet.network();
  snapshot.rpc_config = data.rpc;
  snapshot.balance = wallet.local_balance();
  snapshot.history = wallet.local_history(HISTORY_LIMIT);

  snapshot.sapling_allowed = wallet.sapling_allowed();
  snapshot.nu2_height = params::nu2_height(wallet.network());
  snapshot.shielded_only = wallet.shielded_only();

  if (const auto current = wallet.current_addresses()) {
    snapshot.transparent_address = current->transparent.address;
    // Reads the flag from the snapshot, so its assignment above has to come first.
    snapshot.sapling_address = snapshot.sapling_allowed ? current->shielded.address : "";
  }
  if (const auto unified = wallet.unified_address()) snapshot.unified_address = unified->address;

  // Emptied first, since a wallet with no scan tip would otherwise go on showing the height of an
  // earlier refresh.
  snapshot.shielded_height.reset();
  if (data.sapling && data.sapling->tip) snapshot.shielded_height = data.sapling->tip->height;
  snapshot.transparent_height = data.transparent.height;
}

}  // namespace brimlet::worker
