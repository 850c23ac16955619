/*
 * Words the wallet's state for the user: the status line, the notes on scanning and receiving, and
 * the rows of the history. The functions only read what they are given and keep nothing. For the
 * status line, node_status_line rules out one trouble after another and leaves a node that answers
 * properly to progress_line, which compares heights. The order of these checks decides which
 * message wins when several apply.
 */
#include "src/commands/texts.h"

#include <fmt/core.h>

#include <algorithm>

#include "platform/text.h"
#include "wallet/amount.h"

namespace brimlet::commands {
namespace {

using app::StatusSnapshot;
using rpc::NodeMode;
using Height = std::optional<std::uint32_t>;

std::string of_total(std::uint32_t total) { return " of " + group_thousands(total); }

// Empty for an unknown height, so callers can append it unconditionally.
std::string at_block(Height height) { return height ? " (block " + group_thousands(*height) + ")" : ""; }

std::string label_of(NodeMode mode) {
  if (mode == NodeMode::Public) return "Public node";
  return mode == NodeMode::OwnNode ? "Your node" : "Custom node";
}

/// A live height beyond the node's tip is left over from another chain or node.
Height scan_position(const StatusSnapshot& snapshot, Height live_height, std::uint32_t tip) {
  // An empty height sorts below every number, so the known one wins and two unknowns stay unknown.
  // With a shielded height of 900 and a tip of 1000, a live height of 950 gives 950, while 1200 is
  // dropped and gives 900.
  return std::max(snapshot.shielded_height, live_height <= tip ? live_height : std::nullopt);
}

/// The health record's count where it has one, else the node's own, which may be unknown too.
std::optional<std::uint32_t> peers_of(const app::NodeFacts& facts) {
  return facts.health && facts.health->peers ? facts.health->peers : facts.peers;
}

/// The node's label with its peers, where they are known.
std::string node_detail(const std::string& node, const app::NodeFacts& facts) {
  const auto peers = peers_of(facts);
  return peers ? fmt::format("{} · {} peer{}", node, *peers, peers == 1U ? "" : "s") : node;
}

/// The line for a node whose tip is known and below the wallet's heights, if it is.
std::optional<SyncLine> behind_wallet_line(const std::string& node, const StatusSnapshot& snapshot) {
  if (!snapshot.node.node_facts) return std::nullopt;
  const app::NodeFacts& facts = *snapshot.node.node_facts;
  // The further of the two scans counts: shielded 1000, transparent 980 and a tip of 990 give
  // "block 990 of 1000", with the digits grouped.
  const std::uint32_t wallet_height =
      std::max(snapshot.shielded_height.value_or(0), snapshot.transparent_height);
  if (facts.tip >= wallet_height) return std::nullopt;
  return SyncLine{false, "Syncing · block " + group_thousands(facts.tip) + of_total(wallet_height),
                  node_detail(node, facts)};
}

/// The line for a node that has answered and is on the wallet's chain.
SyncLine progress_line(const std::string& node, Network network, const StatusSnapshot& snapshot,
                       Height live_height) {
  // Dereferenced without a check, so the caller must have made sure that the node's facts are
  // there.
  const app::NodeFacts& facts = *snapshot.node.node_facts;
  const rpc::NodeHealth health = facts.health.value_or(rpc::NodeHealth{});
  const auto peers = peers_of(facts);
  const std::string detail = node_detail(node, facts);
  const std::string tip = "block " + group_thousands(facts.tip);
  // A regtest chain can run on a single node, so neither missing peers nor an unsynced health
  // report holds its line back.
  const bool needs_peers = network != Network::Regtest;

  // Only a known count of zero matches; an unknown count passes on to the checks below.
  if (needs_peers && peers == 0U) return {false, "Waiting for peers · " + tip, node};
  if (auto behind = behind_wallet_line(node, snapshot)) return *behind;
  // The total is added only if the network's height is known and above the tip, so the line cannot
  // read "block 900 of 850".
  if ((needs_peers && health.synced == false) || snapshot.node.catching_up)
    return {false,
            "Syncing · " + tip + (health.network_height > facts.tip ? of_total(*health.network_height) : ""),
            detail};

  std::uint32_t scanned = scan_position(snapshot, live_height, facts.tip).value_or(0);
  // The slower scan sets the figure: shielded 1000 and transparent 980 at tip 1000 show block 980.
  // A transparent height of zero is left out of the comparison instead of pulling the figure down
  // to zero.
  if (snapshot.transparent_height != 0) scanned = std::min(scanned, snapshot.transparent_height);
  // A live height at the tip is not enough: without a shielded height in the snapshot the wallet
  // still counts as scanning.
  if (!snapshot.shielded_height || scanned < facts.tip)
    return {false, "Scanning your wallet · block " + group_thousands(scanned) + of_total(facts.tip), detail};
  // The label must begin with SYNCED_PREFIX, since the node test cuts off that many bytes when the
  // line is ok.
  return {true, std::string(SYNCED_PREFIX) + tip, detail};
}

std::string shortened_list(const std::vector<std::string>& recipients) {
  // Up to nine characters stay whole, as four, the ellipsis and four take nine as well; the tenth
  // is the first that shortening saves. Characters are counted rather than bytes.
  constexpr std::size_t KEPT_AT_EACH_END = 4;
  std::string list;
  for (const std::string& recipient : recipients) {
    if (&recipient != &recipients.front()) list += ", ";
    list += platform::count_characters(recipient) <= 2 * KEPT_AT_EACH_END + 1
                ? recipient
                : fmt::format("{}…{}", platform::first_characters(recipient, KEPT_AT_EACH_END),
                              platform::last_characters(recipient, KEPT_AT_EACH_END));
  }
  return list;
}

// The order matters: a block reward also has a positive amount and would otherwise read as
// received. An entry that is not positive and names no recipient counts as a move within the
// wallet.
std::pair<std::string, std::string> direction_and_label(const wallet::HistoryEntry& entry) {
  if (entry.coinbase) return {"coinbase", "Block reward" + at_block(entry.height)};
  if (entry.amount > 0) return {"in", "Received"};
  if (!entry.recipients.empty()) return {"out", "Sent to " + shortened_list(entry.recipients)};
  return {"self", "Moved between your addresses"};
}

// The first match wins, so an entry without a height is pending even if it is a block reward, and
// Orchard takes precedence over the more general Shielded.
std::string tag_of(const wallet::HistoryEntry& entry) {
  if (!entry.height) return "Pending";
  if (entry.coinbase) return "Coinbase";
  if (entry.involves_orchard) return "Orchard";
  return entry.involves_shielded ? "Shielded" : "Transparent";
}

std::string signed_amount(std::int64_t zats) {
  // Negating the unsigned copy gives the magnitude without signed overflow, even for the lowest
  // value: -5 becomes 2^64 - 5, and 0 minus that wraps to 5. Zero gets no sign.
  const auto bits = static_cast<std::uint64_t>(zats);
  if (zats < 0) return "−" + format_blt(0 - bits);
  return (zats > 0 ? "+" : "") + format_blt(bits);
}

}  // namespace

std::string coin_text(std::uint64_t zats) { return format_blt(zats) + " BLT"; }

SyncLine node_status_line(NodeMode mode, Network network, const StatusSnapshot& snapshot,
                          Height live_height) {
  const app::NodeState& state = snapshot.node;
  const std::string node = label_of(mode);
  SyncLine connecting{false, "Connecting…", node};

  // Tested before the node's flags, which do not count while a check is under way.
  if (state.checking) return connecting;
  if (state.node_busy) return {false, node + " busy", "Too many requests; retrying shortly"};
  if (!state.node_ok && mode == NodeMode::OwnNode)
    return {false, "Node offline", "Is brimletd running? Retrying"};
  if (!state.node_ok) return {false, node + " unreachable", "Retrying"};
  if (state.other_network) return {false, "Wrong network", "The node is on " + *state.other_network};
  if (state.last_error) {
    // What there is to wait for is the node below the wallet: deeper than a fork can reach, it fails every
    // pass for that alone.
    if (auto behind = behind_wallet_line(node, snapshot)) return *behind;
    // A failure that repeats would otherwise hide behind a connecting or scanning line that never moves.
    return {false, "Sync problem", *state.last_error};
  }
  // The node is reachable and has no error, but its tip is not known yet. progress_line relies on
  // this return.
  if (!state.node_facts) return connecting;
  return progress_line(node, network, snapshot, live_height);
}

std::string scanning_note(const StatusSnapshot& snapshot, Height live_height) {
  if (!snapshot.node.node_facts) return "";
  const std::uint32_t tip = snapshot.node.node_facts->tip;
  const Height scanned = scan_position(snapshot, live_height, tip);
  if (!scanned)
    return fmt::format("Still scanning (node at block {}). Shown: what the wallet knows so far.",
                       group_thousands(tip));
  // Both scans must have reached the tip before the note disappears.
  if (*scanned >= tip && snapshot.transparent_height >= tip) return "";
  return fmt::format(
      "Still scanning: shown as of block {} of {}. Newer transactions appear as the scan reaches them.",
      group_thousands(*scanned), group_thousands(tip));
}

std::string sapling_receive_note(const StatusSnapshot& snapshot) {
  if (snapshot.network == Network::Mainnet)
    return "Mainnet is Orchard only: every payment goes to your unified (nu…) address above.";
  // The block is named only if the snapshot knows it; otherwise the sentence runs on without the
  // brackets.
  return fmt::format(
      "Sapling addresses can no longer be paid: from NU2{} every payment goes to Orchard. Give payers your "
      "unified (nu…) address above.",
      at_block(snapshot.nu2_height));
}

HistoryRowView history_row_text(const wallet::HistoryEntry& entry) {
  auto [dir, label] = direction_and_label(entry);
  return {.dir = std::move(dir),
          .label = std::move(label),
          .tag = tag_of(entry),
          .amt = signed_amount(entry.amount),
          .time = entry.time,
          .height = entry.height,
          .confirmations = entry.confirmations,
          .txid = entry.txid};
}

}  // namespace brimlet::commands
