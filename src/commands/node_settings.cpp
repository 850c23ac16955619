/*
 * Carries the settings page's choices into memory, onto the disk and into a wallet.
 * `settings_set_blocking` stores the view first, then either closes the open wallet or hands it
 * the node. A node chosen for a network whose wallet is not open is noted in
 * `changed_while_locked`, and `apply_settings` delivers it when that wallet is next opened or
 * made.
 */
#include "src/commands/node_settings.h"

#include "src/commands/lifecycle.h"
#include "src/commands/status.h"

namespace brimlet::commands {
namespace {

using settings::SettingsView;

rpc::RpcConfig chosen_node(const settings::Settings& settings, Network network) {
  return settings::rpc_config_for_node(settings::node_choice_of(settings, network));
}

struct Change {
  bool network;
  bool node;  ///< Of the network now in use.
  // Carried back instead of returned at once, because the caller must note a changed node before
  // it reports a failed save.
  Outcome<void> saved;
};

/// The settings in memory keep the change even when it cannot be saved.
Change store_and_save(AppState& state, const SettingsView& view, const rpc::RpcConfig& node) {
  const auto settings = state.settings.lock();
  // Both comparisons need the old settings, so they come before `store_view` overwrites them.
  Change change{.network = view.network != settings->network,
                .node = node != chosen_node(*settings, view.network)};
  settings::store_view(*settings, view, node);
  change.saved = settings::save_settings(*settings, state.settings_dir);
  return change;
}

Result<void> apply_coinbase_rule(AppState& state, Wallet& wallet) {
  const auto settings = state.settings.lock();
  // A flag that was set for another network counts as off, not as an error.
  const bool allowed = settings->allow_unshielded_coinbase && settings->network == wallet.network();
  if (allowed && wallet.network() == Network::Mainnet)
    return fail(error::Internal{
        "Mainnet consensus requires mined coins to be shielded first; the unshielded-coinbase exception is "
        "Testnet/Regtest only"});
  wallet.allow_unshielded_coinbase = allowed;
  return {};
}

Result<void> apply_node_chosen_while_locked(AppState& state, Wallet& wallet) {
  if (!state.changed_while_locked.lock()->contains(wallet.network())) return {};
  const rpc::RpcConfig chosen = chosen_node(*state.settings.lock(), wallet.network());
  if (chosen != wallet.data().rpc) TRY(wallet.set_rpc_config(chosen));
  // The note goes only once the wallet has taken the node, so after a failure the next opening
  // tries again.
  state.changed_while_locked.lock()->erase(wallet.network());
  return {};
}

}  // namespace

Outcome<SettingsView> settings_get(AppState& state, const std::optional<Network>& network) {
  const settings::Settings settings = state.settings.copy();
  const Network shown = network.value_or(settings.network);
  if (const auto snapshot = state.snapshot.lock(); snapshot->network == shown && snapshot->rpc_config)
    return settings::build_settings_view(shown, *snapshot->rpc_config, settings.allow_unshielded_coinbase,
                                         settings.custom_url);
  return settings::settings_view(settings, shown);
}

Outcome<void> settings_set_blocking(AppState& state, const SettingsView& view) {
  // Comes before anything is stored, so a view with an unusable node changes nothing.
  const rpc::RpcConfig node = TRY(settings::rpc_config_for_view(view));
  const Change change = store_and_save(state, view, node);
  const std::optional<Network> open_network = state.snapshot.lock()->network;
  // With a Testnet wallet open, a new node for Mainnet is noted here. This precedes the check of
  // the save because the settings in memory have already changed.
  if (change.node && open_network != view.network) state.changed_while_locked.lock()->insert(view.network);
  TRY(change.saved);

  // After a switch that could not be saved, the open wallet is still that of the network before it.
  if (change.network || open_network.value_or(view.network) != view.network)
    return lock_wallet_blocking(state);
  if (!open_network) return {};
  TRY(with_wallet(state, [&](Wallet& wallet) -> Result<void> {
    TRY(wallet.set_rpc_config(node));
    return apply_coinbase_rule(state, wallet);
  }));
  return node_retry(state);
}

Outcome<void> apply_settings(AppState& state, Wallet& wallet) {
  TRY(explained(apply_coinbase_rule(state, wallet)));
  return explained(apply_node_chosen_while_locked(state, wallet));
}

}  // namespace brimlet::commands
