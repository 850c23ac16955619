/*
 * Works on the one pending setup. Reveal, challenge and verify hold its lock while they use it; a
 * passed check or a discard empties the slot. What follows, recording the check or closing the
 * wallet, runs after that lock is released, because the wallet and the settings come before it in
 * the lock order.
 */
#include "src/commands/backup.h"

#include "src/onboarding/guards.h"
#include "src/worker/worker.h"

namespace brimlet::commands {
namespace {

using SetupGuard = decltype(AppState::pending_setup)::Guard;

Outcome<SetupGuard> lock_setup(AppState& state) {
  SetupGuard setup = state.pending_setup.lock();
  if (!setup->has_value()) return refuse("There is no wallet setup in progress.");
  // The guard goes out still locked, so the setup cannot vanish between this test and its use.
  return setup;
}

}  // namespace

Outcome<std::vector<SecretString>> onboard_reveal(AppState& state) {
  const SetupGuard setup = TRY(lock_setup(state));
  return onboarding::reveal_words(**setup);
}

Outcome<std::vector<onboarding::ChallengeItem>> onboard_challenge(AppState& state) {
  const SetupGuard setup = TRY(lock_setup(state));
  return onboarding::draw_challenge(**setup);
}

Outcome<bool> onboard_verify(AppState& state, const std::vector<onboarding::Answer>& answers) {
  Path path;
  {
    const SetupGuard setup = TRY(lock_setup(state));
    // Before the answers are judged, so that the challenge stays for another try.
    if (!settings::can_record_wallet((*setup)->path))
      return refuse(unrecordable_wallet_message((*setup)->path));
    if (!onboarding::answer_challenge(**setup, answers)) return false;
    // Emptied under the same lock as the check, so a second call finds no setup. The path is kept
    // for the recording below.
    path = std::exchange(*setup, std::nullopt)->path;
  }
  TRY(onboarding::record_backup_checked(state, path));
  return true;
}

Outcome<void> onboard_discard_blocking(AppState& state) {
  const auto setup = state.pending_setup.replace(std::nullopt);
  if (!setup) return {};
  // The wallet is closed before its file is removed; if closing fails, the file stays.
  TRY(worker::install_wallet(state, std::nullopt));
  if (!setup->new_wallet || settings::is_known_wallet(state.settings.lock()->verified, setup->path))
    return {};
  if (const auto removed = platform::remove_file(setup->path); !removed)
    return refuse("Could not remove the unfinished wallet file: " + removed.error().message);
  return {};
}

}  // namespace brimlet::commands
