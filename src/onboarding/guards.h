#pragma once

#include "src/app/state.h"

namespace brimlet::onboarding {

/// Keeps money from reaching or leaving a wallet whose recovery phrase may not be written down.
Outcome<void> require_backup_checked(app::AppState& state);
/// Lists the wallet file as checked, and saves the settings.
Outcome<void> record_backup_checked(app::AppState& state, const Path& path);

Outcome<void> check_passphrase(const SecretString& passphrase, const SecretString& confirmation);

}  // namespace brimlet::onboarding
