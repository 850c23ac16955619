/*
 * Runs an operation on the open wallet and brings the snapshot up to date before the wallet is
 * released.
 */
#include "src/commands/frame.h"

#include "src/worker/refresh.h"

namespace brimlet::commands {

Outcome<void> use_wallet(AppState& state, const std::function<void(Wallet&)>& operation,
                         const std::function<void(app::StatusSnapshot&)>& amend) {
  constexpr std::chrono::seconds DEADLINE{20};
  const auto slot = TRY(app::lock_wallet_with_deadline(state, DEADLINE));
  if (!slot->has_value()) return refuse(WALLET_LOCKED);
  operation(**slot);
  const auto snapshot = state.snapshot.lock();
  // Runs even when the operation noted a failure of its own. The amendment comes afterwards, or
  // the refresh could overwrite it.
  worker::refresh_snapshot(*snapshot, **slot);
  if (amend) amend(*snapshot);
  return {};
}

Outcome<void> require_unlocked(const AppState& state) {
  if (!state.unlocked) return refuse(WALLET_LOCKED);
  return {};
}

}  // namespace brimlet::commands
