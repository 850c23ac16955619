/*
 * Waits for the wallet's lock by polling up to a deadline, and works out where wallet files lie.
 */
#include "src/app/state.h"

namespace brimlet::app {

Outcome<WalletSlot::Guard> lock_wallet_with_deadline(AppState& state, std::chrono::seconds deadline) {
  constexpr std::chrono::milliseconds PAUSE{10};
  const platform::Instant start = state.clock.now();
  while (true) {
    // Tried before the clock is read, so even a deadline of zero gets one attempt.
    if (auto guard = state.wallet.try_lock()) return std::move(*guard);
    if (state.clock.now() - start >= deadline)
      return refuse("The wallet is busy signing or saving. Try again in a moment.");
    state.clock.sleep_for(PAUSE);
  }
}

}  // namespace brimlet::app

namespace brimlet::settings {

Path wallet_file_path(const app::AppState& state, Network network) {
  const Path usual = wallet::default_wallet_path(network);
  // The override changes the folder only; the file name stays the network's default.
  return state.wallet_dir ? *state.wallet_dir / usual.filename() : usual;
}

Path wallet_file_path(app::AppState& state) {
  return wallet_file_path(state, state.settings.lock()->network);
}

}  // namespace brimlet::settings
