// Where the program stands, and the user's handles on the node connection.
#pragma once

#include "src/commands/frame.h"
#include "wallet/storage/json_names.h"

namespace brimlet::commands {

/// Decides which page the start page leads to.
struct AppStateView {
  bool has_wallet = false;
  bool unlocked = false;
  bool needs_backup = false;
  Network network = Network::Mainnet;
};

constexpr auto json_table(json::For<AppStateView> /*tag*/) {
  return json::record("AppStateView", json::member("hasWallet", &AppStateView::has_wallet),
                      json::member("unlocked", &AppStateView::unlocked),
                      json::member("needsBackup", &AppStateView::needs_backup),
                      json::member("network", &AppStateView::network));
}

struct ScanProgressView {
  std::uint32_t scanned = 0;
  std::uint32_t target = 0;
};

constexpr auto json_table(json::For<ScanProgressView> /*tag*/) {
  return json::record("ScanProgressView", json::member("scanned", &ScanProgressView::scanned),
                      json::member("target", &ScanProgressView::target));
}

Outcome<AppStateView> app_state(AppState& state);
Outcome<std::optional<ScanProgressView>> scan_progress(AppState& state);
/// Forgets what is known of the node and has the worker ask again at once.
Outcome<void> node_retry(AppState& state);
/// Tests the open wallet's node, or else that of the settings, and tells the outcome in a sentence.
Outcome<std::string> node_test_blocking(AppState& state);
Outcome<std::string> wallet_rescan_blocking(AppState& state);

}  // namespace brimlet::commands
