// The two views that the wallet page polls. They read the snapshot, so they answer while the wallet is busy.
#pragma once

#include "src/commands/frame.h"
#include "src/commands/texts.h"

namespace brimlet::commands {

// One labelled row beneath the transparent amount, with its value already formatted.
struct BalanceLine {
  std::string label;
  std::string value;
};

// The tag carries no data; its type alone selects this overload.
constexpr auto json_table(json::For<BalanceLine> /*tag*/) {
  return json::record("BalanceLine", json::member("label", &BalanceLine::label),
                      json::member("value", &BalanceLine::value));
}

/// An amount before the first sync, when 0 would be a lie.
inline constexpr const char* NO_AMOUNT = "—";

struct OverviewView {
  std::string total = NO_AMOUNT;
  // The total without both shielded pools and their pending change. It can exceed `spendable`,
  // since it also covers mined and pending coins.
  std::string transparent = NO_AMOUNT;
  // Transparent coins only; shielded funds are not counted here.
  std::string spendable = NO_AMOUNT;
  std::vector<BalanceLine> sub;      ///< The parts of `transparent`.
  std::string shielded = NO_AMOUNT;  ///< Sapling.
  // Empty when no change is pending.
  std::string shielded_note;
  std::string orchard = NO_AMOUNT;
  std::string orchard_note;
  // Sapling and Orchard together without pending change, so with `transparent` it can fall short
  // of `total`.
  std::string shielded_total = NO_AMOUNT;
  // Also true when the only transparent funds are mature mined coins.
  bool shieldable = false;
  bool shielded_only = false;
  bool sapling_allowed = false;
  bool move_sapling = false;
  std::string sapling_note;
  std::optional<Network> network;
  std::vector<HistoryRowView> activity;
  SyncLine sync;
  std::string scan_note;
  // Empty when the snapshot names no node, in which case the offline texts stay empty too.
  std::optional<rpc::NodeMode> mode;
  std::string offline_title;
  std::string offline_text;
};

// The quoted names are what the page reads, and they differ from the fields where a field has an
// underscore. Renaming a field leaves the page alone; renaming a string does not.
constexpr auto json_table(json::For<OverviewView> /*tag*/) {
  using json::member;
  using View = OverviewView;
  return json::record(
      "OverviewView", member("total", &View::total), member("transparent", &View::transparent),
      member("spendable", &View::spendable), member("sub", &View::sub), member("shielded", &View::shielded),
      member("shieldedNote", &View::shielded_note), member("orchard", &View::orchard),
      member("orchardNote", &View::orchard_note), member("shieldedTotal", &View::shielded_total),
      member("shieldable", &View::shieldable), member("shieldedOnly", &View::shielded_only),
      member("saplingAllowed", &View::sapling_allowed), member("moveSapling", &View::move_sapling),
      member("saplingNote", &View::sapling_note), member("network", &View::network),
      member("activity", &View::activity), member("sync", &View::sync), member("scanNote", &View::scan_note),
      member("mode", &View::mode), member("offlineTitle", &View::offline_title),
      member("offlineText", &View::offline_text));
}

// Holds the whole history, unlike `activity` with its few rows.
struct HistoryView {
  std::vector<HistoryRowView> rows;
  std::string note;
};

constexpr auto json_table(json::For<HistoryView> /*tag*/) {
  return json::record("HistoryView", json::member("rows", &HistoryView::rows),
                      json::member("note", &HistoryView::note));
}

// Needs a snapshot that cannot change during the call: the caller holds its lock or passes a copy.
OverviewView build_overview(const app::StatusSnapshot& snapshot, std::optional<std::uint32_t> live_height);

Outcome<OverviewView> wallet_overview(AppState& state);
Outcome<HistoryView> wallet_history(AppState& state);

}  // namespace brimlet::commands
