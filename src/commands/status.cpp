/*
 * Answers where the wallet and its node stand, and carries out the user's requests to retry, test
 * or rescan. The plain queries copy a few fields of the shared state under short locks. Retry and
 * rescan first change that state and then wake the worker, which does the actual work. The node
 * test asks the node itself and words the answer through the same status line as the window, fed
 * with a snapshot made up for the purpose.
 */
#include "src/commands/status.h"

#include <fmt/core.h>

#include "src/commands/texts.h"
#include "src/settings/node_choice.h"
#include "src/worker/worker.h"
#include "wallet/wallet/node_status.h"

namespace brimlet::commands {
namespace {

// Returns copies, so that no lock is held while the node is being asked. The snapshot's lock ends
// with the if statement, before the settings are locked, so the two are never held together here.
std::pair<rpc::RpcConfig, Network> node_in_use(AppState& state) {
  if (const auto snapshot = state.snapshot.lock(); snapshot->rpc_config && snapshot->network)
    return {*snapshot->rpc_config, *snapshot->network};
  const auto settings = state.settings.lock();
  return {settings::rpc_config_for_node(*settings), settings->network};
}

/// The snapshot of a wallet that is in step with this node, so that its status line is about the node alone.
app::StatusSnapshot snapshot_of(const wallet::NodeStatus& status) {
  app::StatusSnapshot snapshot{.node = {.node_ok = status.reached, .node_busy = status.busy}};
  // An unnamed chain becomes an empty text rather than no value, because the status line takes any
  // value here as a wrong network.
  if (status.reached && !status.chain_ok) snapshot.node.other_network = status.chain.value_or("");
  if (status.tip) snapshot.node.node_facts = app::NodeFacts{*status.tip, status.peers, status.health};
  // With a tip of 500 both heights are 500, so the line can report the wallet neither ahead of the
  // node nor still scanning.
  snapshot.shielded_height = snapshot.transparent_height = status.tip.value_or(0);
  return snapshot;
}

}  // namespace

Outcome<AppStateView> app_state(AppState& state) {
  // The settings stay locked while the pending setup is locked below; code that needs both must
  // take them in this order.
  const auto settings = state.settings.lock();
  const Path path = settings::wallet_file_path(state, settings->network);
  const bool has_wallet = platform::path_exists(path);
  const bool unchecked = has_wallet && !settings::is_known_wallet(settings->verified, path);
  return AppStateView{.has_wallet = has_wallet,
                      .unlocked = state.unlocked,
                      .needs_backup = unchecked || state.pending_setup.lock()->has_value(),
                      .network = settings->network};
}

Outcome<std::optional<ScanProgressView>> scan_progress(AppState& state) {
  const auto progress = state.scan_progress.copy();
  if (!progress) return std::nullopt;
  return ScanProgressView{progress->scanned, progress->target};
}

Outcome<void> node_retry(AppState& state) {
  TRY(require_unlocked(state));
  // This lock ends with the statement, before the worker is woken to look at the node again.
  state.snapshot.lock()->node = app::NodeState::opening();
  worker::wake_worker(state.worker);
  return {};
}

Outcome<std::string> node_test_blocking(AppState& state) {
  const auto [node, network] = node_in_use(state);
  const wallet::NodeStatus status = wallet::node_status(node, network, state.clock);
  SyncLine line = node_status_line(node.mode, network, snapshot_of(status), std::nullopt);
  if (!status.reached || !status.chain_ok || status.busy)
    return refuse(fmt::format("{}: {}", line.label, status.error.value_or(line.detail)));

  // Only the node was tested: whether the wallet is synced is not for this sentence to say.
  if (line.ok) line.label.erase(0, SYNCED_PREFIX.size());
  // "Synced · block 812" has become "block 812" here; a line that is not ok keeps its whole label.
  return fmt::format("Connected to {}. {}, {}.", node.describe(), line.label, line.detail);
}

Outcome<std::string> wallet_rescan_blocking(AppState& state) {
  const auto start = TRY(with_wallet(state, [](Wallet& wallet) { return wallet.reset_scan(std::nullopt); }));
  worker::wake_worker(state.worker);
  return fmt::format("Rescanning from block {}. The status at the bottom left shows the progress.",
                     group_thousands(start));
}

}  // namespace brimlet::commands
