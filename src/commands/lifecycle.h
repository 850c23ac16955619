// The commands that create, restore, open and close the wallet of the network in use.
#pragma once

#include "src/commands/frame.h"

namespace brimlet::commands {

/// The new wallet is open afterwards, but neither pays nor receives until its backup is checked.
Outcome<void> onboard_new_blocking(AppState& state, const SecretString& passphrase,
                                   const SecretString& confirm);

/// Whoever types the phrase has it written down, so a restored wallet needs no backup check.
Outcome<void> restore_wallet_blocking(AppState& state, const SecretString& phrase,
                                      const SecretString& passphrase, const SecretString& confirm,
                                      const std::optional<std::string>& birthday);
Outcome<void> restore_check_birthday(AppState& state, const std::optional<std::string>& birthday);
/// A block height with any commas in it; a blank text is no birthday.
Outcome<std::optional<std::uint32_t>> parse_birthday(const std::optional<std::string>& text);

/// Answers whether the backup is still to be checked.
Outcome<bool> unlock_blocking(AppState& state, const SecretString& passphrase);
Outcome<void> lock_wallet_blocking(AppState& state);

}  // namespace brimlet::commands
