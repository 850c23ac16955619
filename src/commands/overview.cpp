/*
 * Turns the status snapshot into the texts of the wallet page and its history. Both commands first
 * make sure that the wallet is unlocked, then work from the snapshot and the live scan height.
 * `build_overview` takes no lock itself: it starts from a view full of dashes and fills in amounts
 * only when there is a balance and a sync has got somewhere.
 */
#include "src/commands/overview.h"

#include <fmt/core.h>

#include <ranges>

#include "src/worker/worker.h"

namespace brimlet::commands {
namespace {

using app::StatusSnapshot;
using rpc::NodeMode;
using wallet::Balance;

constexpr std::size_t ACTIVITY_ROWS = 5;

// Keeps the snapshot's order. A count beyond the end gives every row, and the history page passes
// the full size.
std::vector<HistoryRowView> first_rows(const StatusSnapshot& snapshot, std::size_t count) {
  std::vector<HistoryRowView> rows;
  for (const auto& entry : snapshot.history | std::views::take(count))
    rows.push_back(history_row_text(entry));
  return rows;
}

// Stops at 0 where unsigned subtraction would wrap: 5 minus 8 is 5 - 5 = 0.
std::uint64_t saturating_minus(std::uint64_t a, std::uint64_t b) { return a - std::min(a, b); }

std::string pending_note(std::uint64_t change) { return change > 0 ? coin_text(change) + " pending" : ""; }

void show_amounts(OverviewView& view, const Balance& balance) {
  const std::uint64_t shielded = balance.sapling + balance.orchard;
  const std::uint64_t shielded_change = balance.pending_sapling_change + balance.pending_orchard_change;
  view.total = coin_text(balance.total);
  // What the total leaves once the shielded pools and their pending change are taken off: of 100,
  // with 20 in Sapling, 30 in Orchard and 5 pending there, 45 remain. It stays at 0 if the parts
  // ever exceed the total.
  view.transparent = coin_text(saturating_minus(balance.total, shielded + shielded_change));
  view.spendable = coin_text(balance.transparent);
  view.sub = {{"Spendable", coin_text(balance.transparent)},
              {"Coinbase, immature (under 100 blocks)", coin_text(balance.immature_mined)},
              {"Coinbase, mature (shield before spending)", coin_text(balance.mined_to_shield)},
              {"Pending", coin_text(balance.pending_transparent_change)}};
  view.shielded = coin_text(balance.sapling);
  view.shielded_note = pending_note(balance.pending_sapling_change);
  view.orchard = coin_text(balance.orchard);
  view.orchard_note = pending_note(balance.pending_orchard_change);
  view.shielded_total = coin_text(shielded);
  // Mined coins that are still immature do not count, so on their own they leave this false.
  view.shieldable = balance.transparent > 0 || balance.mined_to_shield > 0;
}

/// A unit is used only from where it rounds to 2, so there is never "1 hours".
std::string time_for_blocks(std::uint64_t blocks) {
  constexpr std::uint64_t BLOCK_SECONDS = 75;
  constexpr std::uint64_t HOUR = 60;
  constexpr std::uint64_t DAY = 24 * HOUR;
  // Rounds down: 1 block is 75 seconds and gives 1 minute, 2 blocks are 150 seconds and give 2.
  const std::uint64_t minutes = blocks * BLOCK_SECONDS / 60;
  if (minutes < 2) return "about a minute";
  // The limit is 90 minutes: 71 blocks give 88 and stay in minutes, while 72 give 90, which
  // becomes (90 + 30) / 60 = 2 hours.
  if (minutes < HOUR + HOUR / 2) return fmt::format("about {} minutes", minutes);
  if (minutes < 2 * DAY) return fmt::format("about {} hours", (minutes + HOUR / 2) / HOUR);
  return fmt::format("about {} days", (minutes + DAY / 2) / DAY);
}

std::string sapling_note(const Balance& balance, std::uint32_t nu2_height, bool sapling_allowed) {
  // Funds that are already locked come first, since advice to move them would be too late.
  if (!sapling_allowed && balance.sapling_locked > 0)
    return fmt::format(
        "{} of Sapling funds cannot be spent: from NU2 (block {}) the network is Orchard only.",
        coin_text(balance.sapling_locked), group_thousands(nu2_height));
  if (!sapling_allowed || balance.sapling + balance.pending_sapling_change == 0) return "";
  // Counts the blocks after the current one and before NU2: at height 997 with NU2 at 1000, blocks
  // 998 and 999 make 2. The height is widened first so that adding 1 cannot wrap.
  const std::uint64_t left = saturating_minus(nu2_height, std::uint64_t{balance.height} + 1);
  return fmt::format(
      "Move your Sapling funds to Orchard before NU2 (block {}): from then on Sapling funds cannot be spent. "
      "{} {} left, {}.",
      group_thousands(nu2_height), group_thousands(left), left == 1 ? "block" : "blocks",
      time_for_blocks(left));
}

// Takes off repeated schemes too, in lower case only. The result points into `url`, whose text
// must outlive it.
std::string_view without_scheme(std::string_view url) {
  for (const std::string_view scheme : {"https://", "http://"})
    while (url.starts_with(scheme)) url.remove_prefix(scheme.size());
  return url;
}

void show_offline_bar(OverviewView& view, const rpc::RpcConfig& node) {
  const bool own_node = node.mode == NodeMode::OwnNode;
  view.offline_title = own_node ? "Can't reach your node" : "Can't reach the server";
  std::string text = fmt::format("{} does not answer. ", without_scheme(node.url));
  // Goes in front of the sentence as well as behind it, so the address reads as that of the user's
  // own program.
  if (own_node) text = "brimletd at " + text + "Start it, or choose another node. ";
  if (node.mode == NodeMode::Public && view.network == Network::Mainnet)
    text += "Before Mainnet starts, its public server does not answer at all. ";
  view.offline_text = text +
                      "The wallet keeps trying by itself. Your keys and addresses stay on this computer, so "
                      "nothing is lost while it waits.";
}

}  // namespace

OverviewView build_overview(const StatusSnapshot& snapshot, std::optional<std::uint32_t> live_height) {
  OverviewView view{.shielded_only = snapshot.shielded_only,
                    .sapling_allowed = snapshot.sapling_allowed,
                    .network = snapshot.network,
                    .activity = first_rows(snapshot, ACTIVITY_ROWS),
                    .scan_note = scanning_note(snapshot, live_height)};
  if (const auto& node = snapshot.rpc_config) {
    view.mode = node->mode;
    // While a check is still running there is no verdict yet, so the bar waits for one that has
    // failed.
    if (!snapshot.node.checking && !snapshot.node.node_ok) show_offline_bar(view, *node);
  }
  // Reads `view.mode`, so it must follow the block that sets it.
  view.sync = node_status_line(view.mode.value_or(NodeMode::OwnNode), view.network.value_or(Network::Testnet),
                               snapshot, live_height);

  // Either height is enough. A shielded height counts even at 0 because it is optional, whereas 0
  // is how a missing transparent height looks.
  const bool has_synced = snapshot.shielded_height || snapshot.transparent_height > 0;
  if (const auto& balance = snapshot.balance; balance && has_synced) {
    show_amounts(view, *balance);
    // Asks for Sapling funds beyond pending change; pending change alone brings up the note but
    // not this flag.
    view.move_sapling = snapshot.sapling_allowed && balance->sapling > 0;
    if (snapshot.nu2_height)
      view.sapling_note = sapling_note(*balance, *snapshot.nu2_height, snapshot.sapling_allowed);
  }
  return view;
}

Outcome<OverviewView> wallet_overview(AppState& state) {
  TRY(require_unlocked(state));
  // Fetched first, so that the worker is not called while the snapshot's lock is held for building
  // the view.
  const auto live_height = worker::scan_progress_count(state);
  return build_overview(*state.snapshot.lock(), live_height);
}

Outcome<HistoryView> wallet_history(AppState& state) {
  TRY(require_unlocked(state));
  // Works on a copy, so a long history is put into words without holding the lock.
  const StatusSnapshot snapshot = state.snapshot.copy();
  return HistoryView{first_rows(snapshot, snapshot.history.size()),
                     scanning_note(snapshot, worker::scan_progress_count(state))};
}

}  // namespace brimlet::commands
