/*
 * Each check answers with an empty success or with a refusal worded for the user; a passed backup
 * check is also written through to the settings file.
 */
#include "src/onboarding/guards.h"

#include <fmt/core.h>

#include "platform/text.h"

namespace brimlet::onboarding {

Outcome<void> require_backup_checked(app::AppState& state) {
  if (state.pending_setup.lock()->has_value()) return refuse("Finish checking your recovery phrase first.");
  return {};
}

Outcome<void> record_backup_checked(app::AppState& state, const Path& path) {
  // Held until the save returns, so no other save can share its temporary file. If the save fails,
  // the path stays listed in memory.
  const auto settings = state.settings.lock();
  settings::set_known_wallet(settings->verified, path, true);
  return settings::save_settings(*settings, state.settings_dir);
}

Outcome<void> check_passphrase(const SecretString& passphrase, const SecretString& confirmation) {
  constexpr std::size_t MIN_CHARACTERS = 10;
  if (platform::count_characters(passphrase.view()) < MIN_CHARACTERS)
    return refuse(fmt::format("Use a passphrase of at least {} characters.", MIN_CHARACTERS));
  if (passphrase != confirmation) return refuse("The two passphrases don’t match.");
  return {};
}

}  // namespace brimlet::onboarding
