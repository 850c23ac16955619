// The commands that take a wallet from an unchecked recovery phrase to a checked one, or give it up.
#pragma once

#include "src/commands/frame.h"
#include "src/onboarding/backup_check.h"

namespace brimlet::commands {

Outcome<std::vector<SecretString>> onboard_reveal(AppState& state);
Outcome<std::vector<onboarding::ChallengeItem>> onboard_challenge(AppState& state);
/// Answers whether the check is passed.
Outcome<bool> onboard_verify(AppState& state, const std::vector<onboarding::Answer>& answers);
/// Closes the wallet, and deletes its file if it was only just created.
Outcome<void> onboard_discard_blocking(AppState& state);

}  // namespace brimlet::commands
