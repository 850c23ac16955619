// The texts about the wallet and its node that several commands share.
#pragma once

#include "src/app/sentences.h"
#include "src/app/snapshot.h"
#include "wallet/storage/json_names.h"

namespace brimlet::commands {

/// "1.50000000 BLT"
std::string coin_text(std::uint64_t zats);

/// The status at the bottom of the wallet window.
struct SyncLine {
  bool ok = false;  ///< The wallet is in step with the node.
  std::string label;
  std::string detail;
};

constexpr auto json_table(json::For<SyncLine> /*tag*/) {
  return json::record("SyncLine", json::member("ok", &SyncLine::ok), json::member("label", &SyncLine::label),
                      json::member("detail", &SyncLine::detail));
}

/// How the label of a line that is `ok` begins.
inline constexpr std::string_view SYNCED_PREFIX = "Synced · ";

/// `live_height` is that of the running scan.
SyncLine node_status_line(rpc::NodeMode mode, Network network, const app::StatusSnapshot& snapshot,
                          std::optional<std::uint32_t> live_height);
/// Says that what is shown is incomplete; empty when it is not.
std::string scanning_note(const app::StatusSnapshot& snapshot, std::optional<std::uint32_t> live_height);
/// Says why no Sapling address is offered.
std::string sapling_receive_note(const app::StatusSnapshot& snapshot);

struct HistoryRowView {
  std::string dir;  ///< "in", "out", "self" or "coinbase".
  std::string label;
  std::string tag;
  std::string amt;  ///< With a sign and without a unit.
  std::optional<std::int64_t> time;
  std::optional<std::uint32_t> height;
  std::uint32_t confirmations = 0;
  std::string txid;
};

constexpr auto json_table(json::For<HistoryRowView> /*tag*/) {
  using Row = HistoryRowView;
  return json::record("HistoryRowView", json::member("dir", &Row::dir), json::member("label", &Row::label),
                      json::member("tag", &Row::tag), json::member("amt", &Row::amt),
                      json::member("time", &Row::time), json::member("height", &Row::height),
                      json::member("confirmations", &Row::confirmations), json::member("txid", &Row::txid));
}

HistoryRowView history_row_text(const wallet::HistoryEntry& entry);

}  // namespace brimlet::commands
