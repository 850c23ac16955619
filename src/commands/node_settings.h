// The settings page's two commands, and how the settings reach a wallet.
#pragma once

#include "src/commands/frame.h"
#include "src/settings/node_choice.h"

namespace brimlet::commands {

/// The settings of `network`, by default the one in use. An open wallet shows the node that its file names.
Outcome<settings::SettingsView> settings_get(AppState& state, const std::optional<Network>& network);
/// A change of network closes the open wallet; a change of node reaches it at once.
Outcome<void> settings_set_blocking(AppState& state, const settings::SettingsView& view);

/// Readies a wallet that was just opened or made: tells it whether it may spend mined coins unshielded, and
/// hands it the node that was chosen while it was locked, if one was.
Outcome<void> apply_settings(AppState& state, Wallet& wallet);

}  // namespace brimlet::commands
