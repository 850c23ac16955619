/*
 * Fixes the wording of what the user and the log get to read: error sentences, the status line,
 * history rows, notes on the overview and the cutting of secrets from log text. Most tests start
 * from synced(), a snapshot in which nothing is wrong, change a few fields and pass it to
 * build_overview. The tables of cases record which rule wins when several apply, so a new rule has
 * to fit between the rows that are there. Amounts are whole numbers of a hundred-millionth of a
 * BLT.
 */
#include "src/commands/texts.h"

#include <fmt/core.h>

#include "src/commands/lifecycle.h"
#include "src/commands/overview.h"
#include "src/commands/payment_log.h"
#include "tests/support/results.h"

namespace brimlet::commands {
namespace {

using app::StatusSnapshot;
using rpc::NodeMode;
using testing::StartsWith;
using Change = std::function<void(StatusSnapshot&)>;

/// A Testnet wallet in step with its own node at block 12,000.
StatusSnapshot synced(const Change& change = [](StatusSnapshot&) {}) {
  // The node's tip and both scan heights agree at 12,000, which is what makes the wallet count as
  // synced; the node has given no health report. The change runs last and can override any of
  // these fields.
  StatusSnapshot snapshot{.network = Network::Testnet,
                          .rpc_config = rpc::RpcConfig{.url = "http://127.0.0.1:8732"},
                          .balance = wallet::Balance{.height = 12'000},
                          .node = {.node_facts = app::NodeFacts{.tip = 12'000, .peers = 2}, .node_ok = true},
                          .nu2_height = 52'063,
                          .shielded_height = 12'000,
                          .transparent_height = 12'000,
                          .sapling_allowed = true};
  change(snapshot);
  return snapshot;
}

TEST(Texts, UserMessage) {
  // The first letter becomes a capital by the Unicode mapping, so "ßo" gives "SSo". A sentence
  // that opens with an address or key keeps its first letter, while an ordinary word in the same
  // kind of error gets its capital.
  for (const auto& [failure, sentence] : std::vector<std::pair<WalletError, std::string>>{
           {error::InsufficientFunds{150'000'000, 5},
            "Not enough spendable funds: this needs 1.50000000 BLT including the fee, 0.00000005 BLT is "
            "spendable."},
           {error::AmountBelowDust{1, 54}, "Amount is too small to send; the minimum is 0.00000054 BLT."},
           {error::FeeCapExceeded{2'000'000, 1'000'000},
            "The fee would be 0.02000000 BLT, above the 0.01000000 BLT safety cap. Nothing was sent."},
           {error::NodeUnreachable{"x"}, "Could not reach the node. node unreachable: x"},
           {error::InvalidAmount{""}, "Invalid amount: "},
           {error::Refused{"ßo"}, "SSo"},
           {error::Refused{""}, ""},
           // A capital would make another address or key of what the user typed.
           {error::ShieldedOnly{"nm7tHXzYNcSxaSd6ZDbtXNsgMVx3NaX5i2f is a transparent address."},
            "nm7tHXzYNcSxaSd6ZDbtXNsgMVx3NaX5i2f is a transparent address."},
           {error::Refused{"nregtestsapling1qqqqqqqqqqqqqqqqqqqqqqqqqqqqq: Orchard payments start"},
            "nregtestsapling1qqqqqqqqqqqqqqqqqqqqqqqqqqqqq: Orchard payments start"},
           {error::ShieldedOnly{"this payment is a transparent address."},
            "This payment is a transparent address."},
       })
    EXPECT_EQ(user_message(failure), sentence);
}

TEST(Texts, StatusLineTakesTheFirstRuleThatApplies) {
  // Builds a change that gives the node a health report. The inner lambda holds its own copy of
  // the report, since it runs after this one has returned. The node's facts must still be there
  // when it does.
  const auto health = [](rpc::NodeHealth report) {
    return [=](auto& s) { s.node.node_facts->health = report; };
  };
  // The rows fix this order: a node that does not answer comes first, as connecting, busy or
  // offline, then a wrong network, then failing passes, and last how far the node and the wallet
  // have got. So another network without `node_ok` reads as offline. On Regtest, having no peers
  // and not being synced does not count against the node.
  const std::vector<std::pair<Change, std::string>> cases{
      {[](auto&) {}, "Synced · block 12,000 / Your node · 2 peers"},
      {[](auto& s) { s.node = {.checking = true, .node_busy = true}; }, "Connecting… / Your node"},
      {[](auto& s) { s.node = {.node_busy = true}; }, "Your node busy / Too many requests; retrying shortly"},
      {[](auto& s) { s.node = {.other_network = "main"}; }, "Node offline / Is brimletd running? Retrying"},
      {[](auto& s) { s.node = {}, s.rpc_config->mode = NodeMode::Public; },
       "Public node unreachable / Retrying"},
      {[](auto& s) { s.node.other_network = "main"; }, "Wrong network / The node is on main"},
      {[](auto& s) { s.node.node_facts.reset(); }, "Connecting… / Your node"},
      {[](auto& s) { s.node.node_facts->peers.reset(); }, "Synced · block 12,000 / Your node"},
      {health({.peers = 0}), "Waiting for peers · block 12,000 / Your node"},
      {[&](auto& s) { health({.peers = 0, .synced = false})(s), s.network = Network::Regtest; },
       "Synced · block 12,000 / Your node · 0 peers"},
      {[](auto& s) { s.node.catching_up = true, s.transparent_height = 1'234'567; },
       "Syncing · block 12,000 of 1,234,567 / Your node · 2 peers"},
      {health({.peers = 1, .synced = false, .network_height = 12'001}),
       "Syncing · block 12,000 of 12,001 / Your node · 1 peer"},
      {health({.synced = false, .network_height = 12'000}), "Syncing · block 12,000 / Your node · 2 peers"},
      {[](auto& s) { s.node.catching_up = true; }, "Syncing · block 12,000 / Your node · 2 peers"},
      {[](auto& s) { s.transparent_height = 999; },
       "Scanning your wallet · block 999 of 12,000 / Your node · 2 peers"},
      {[](auto& s) { s.node.last_error = "x"; }, "Sync problem / x"},
      // A failure that repeats shows ahead of every line that would only say how far the wallet is.
      {[](auto& s) { s.transparent_height = 999, s.node.last_error = "x"; }, "Sync problem / x"},
      {[](auto& s) { s.node.node_facts.reset(), s.node.last_error = "x"; }, "Sync problem / x"},
      {[](auto& s) { s.node.catching_up = true, s.node.last_error = "x"; }, "Sync problem / x"},
      {[](auto& s) { s.shielded_height.reset(), s.node.last_error = "x"; }, "Sync problem / x"},
      {[](auto& s) { s.node.other_network = "main", s.node.last_error = "x"; },
       "Wrong network / The node is on main"},
      // Every pass fails on a node this far behind, and the failure would only repeat the line of its tip.
      {[](auto& s) {
         // The wallet is 104 − 83 = 21 blocks ahead of the node, just over the 20 that the error
         // mentions. The line then tells the progress and leaves the error out.
         s.node.node_facts->tip = 83, s.shielded_height = s.transparent_height = 104;
         s.node.last_error = "not ready to send: the node is at block 83, more than 20 blocks behind";
       },
       "Syncing · block 83 of 104 / Your node · 2 peers"},
      {[](auto& s) {
         // Again 21 blocks, this time with the shielded height unknown, so the transparent one is
         // the goal. Without such a gap the same error gives "Sync problem".
         s.shielded_height.reset(), s.transparent_height = 12'021;
         s.node.catching_up = true, s.node.last_error = "x";
       },
       "Syncing · block 12,000 of 12,021 / Your node · 2 peers"},
      // A node without peers says so first, unless its passes fail.
      {[&](auto& s) { health({.peers = 0})(s), s.transparent_height = 12'021; },
       "Waiting for peers · block 12,000 / Your node"},
      {[&](auto& s) { health({.peers = 0})(s), s.transparent_height = 12'021, s.node.last_error = "x"; },
       "Syncing · block 12,000 of 12,021 / Your node · 0 peers"},
  };
  for (const auto& [change, text] : cases) {
    const SyncLine line = build_overview(synced(change), std::nullopt).sync;
    EXPECT_EQ(line.label + " / " + line.detail, text);
    // The flag goes with the label: any state other than "Synced" must not look fine.
    EXPECT_EQ(line.ok, text.starts_with("Synced"));
  }
}

TEST(Texts, ScanPositionFollowsTheLiveHeightUpToTheTip) {
  using Height = std::optional<std::uint32_t>;
  // The live height counts if it is above the stored one and not beyond the tip. So 1,000 replaces
  // 5, but 4 and 12,001 do not. With neither height known, the line says 0 and the note names no
  // block for the wallet.
  for (const auto& [stored, live, shown, note] :
       std::vector<std::tuple<Height, Height, std::string, std::string>>{
           {{}, {}, "0", "Still scanning (node at block 12,000). Shown: what the wallet knows so far."},
           {{}, 7, "7", "Still scanning: shown as of block 7 of 12,000. "},
           {5, 1000, "1,000", "Still scanning: shown as of block 1,000 of 12,000. "},
           {5, 4, "5", "Still scanning: shown as of block 5 of 12,000. "},
           {5, 12'001, "5", "Still scanning: shown as of block 5 of 12,000. "},
       }) {
    // Keeps the wallet behind the node in every row, so that it is still scanning. The block shown
    // is not taken from this height.
    StatusSnapshot snapshot = synced([](auto& s) { s.transparent_height = 0; });
    snapshot.shielded_height = stored;
    const OverviewView view = build_overview(snapshot, live);
    EXPECT_EQ(view.sync.label, "Scanning your wallet · block " + shown + " of 12,000");
    EXPECT_THAT(view.scan_note, StartsWith(note));
  }
  EXPECT_EQ(scanning_note(synced(), 12'000), "");
  // A single block short of the tip is enough for a note.
  EXPECT_NE(scanning_note(synced([](auto& s) { s.transparent_height = 11'999; }), 12'000), "");
}

TEST(Texts, HistoryRow) {
  // A missing height makes the tag "Pending", even for a coinbase, and the label then names no
  // block. Otherwise coinbase goes before Orchard and Orchard before the general "Shielded".
  // Recipients are measured in characters: nine stay whole, while ten keep four at either end. An
  // amount of zero has no sign and counts as a move within the wallet.
  for (const auto& [entry, text] : std::vector<std::pair<wallet::HistoryEntry, std::string>>{
           {{.height = 1234, .amount = 5, .coinbase = true, .involves_orchard = true},
            "coinbase / Block reward (block 1,234) / Coinbase / +0.00000005"},
           {{.amount = 5, .coinbase = true}, "coinbase / Block reward / Pending / +0.00000005"},
           {{.recipients = {"x"}, .height = 1, .amount = 150'000'000, .involves_shielded = true},
            "in / Received / Shielded / +1.50000000"},
           {{.recipients = {"ééééééééé", "éééé12àààà"}, .height = 1, .amount = -10'000},
            "out / Sent to ééééééééé, éééé…àààà / Transparent / −0.00010000"},
           {{.height = 1, .involves_shielded = true, .involves_orchard = true},
            "self / Moved between your addresses / Orchard / 0.00000000"},
       }) {
    const HistoryRowView row = history_row_text(entry);
    EXPECT_EQ(fmt::format("{} / {} / {} / {}", row.dir, row.label, row.tag, row.amt), text);
  }
}

TEST(Overview, ShowsNoAmountsBeforeTheFirstSync) {
  const OverviewView view = build_overview(synced([](auto& s) {
                                             // Both balances are above zero, so the dash and the
                                             // empty notes below come from the missing sync and
                                             // not from an empty wallet.
                                             s.balance->transparent = s.balance->sapling = 1;
                                             s.shielded_height.reset();
                                             s.transparent_height = 0;
                                           }),
                                           std::nullopt);
  EXPECT_EQ(view.total, "—");
  EXPECT_TRUE(view.sub.empty() && view.sapling_note.empty() && !view.shieldable && !view.move_sapling);
}

TEST(Overview, KeepsPendingShieldedChangeOutOfBothSides) {
  StatusSnapshot snapshot = synced([](auto& s) { s.history.resize(7); });
  // Each part has a decimal digit of its own, so a sum shows what went into it: 20 + 4,000 gives
  // 0.00004020, without the pending 300 and 50,000. The total, 54,321, has them all.
  snapshot.balance = {.mined_to_shield = 1,
                      .sapling = 20,
                      .pending_sapling_change = 300,
                      .orchard = 4000,
                      .pending_orchard_change = 50'000,
                      .total = 54'321};
  const OverviewView view = build_overview(snapshot, std::nullopt);
  EXPECT_EQ(view.transparent, "0.00000001 BLT");
  EXPECT_EQ(view.shielded_total, "0.00004020 BLT");
  EXPECT_EQ(view.shielded_note, "0.00000300 BLT pending");
  EXPECT_EQ(view.orchard_note, "0.00050000 BLT pending");
  EXPECT_TRUE(view.shieldable && view.move_sapling);
  // Of the seven entries in the history the overview shows five.
  EXPECT_EQ(view.activity.size(), 5U);
}

TEST(Overview, CountsDownToTheEndOfSapling) {
  // Pending change alone is enough for the note, as it will be Sapling money too.
  StatusSnapshot snapshot = synced([](auto& s) { s.balance->pending_sapling_change = 1; });
  // The times fit 75 seconds a block. Minutes lose their fraction: 71 blocks are 88.75 minutes and
  // read 88. From 90 minutes on, hours are used, and 1.5 reads 2. From 48 hours on, which is 2,304
  // blocks, it is days, and 8.68 reads 9. Less than a minute still reads as a minute.
  for (const auto& [left, text] : std::map<std::uint32_t, std::string>{
           {0, "0 blocks left, about a minute."},
           {1, "1 block left, about a minute."},
           {2, "2 blocks left, about 2 minutes."},
           {71, "71 blocks left, about 88 minutes."},
           {72, "72 blocks left, about 2 hours."},
           {2303, "2,303 blocks left, about 48 hours."},
           {2304, "2,304 blocks left, about 2 days."},
           {10'000, "10,000 blocks left, about 9 days."},
       }) {
    // NU2 begins with block 52,063, so 52,062 is the last one before it and has 0 left. The
    // countdown follows the height of the balance, not the node's tip, which stays at 12,000.
    snapshot.balance->height = 52'062 - left;
    EXPECT_EQ(
        build_overview(snapshot, std::nullopt).sapling_note,
        "Move your Sapling funds to Orchard before NU2 (block 52,063): from then on Sapling funds cannot "
        "be spent. " +
            text);
  }

  // Once Sapling is closed the countdown has no purpose. Another note appears, but not before
  // there are locked funds to speak of.
  snapshot.sapling_allowed = false;
  EXPECT_EQ(build_overview(snapshot, std::nullopt).sapling_note, "");
  snapshot.balance->sapling_locked = 300'000'000;
  EXPECT_EQ(build_overview(snapshot, std::nullopt).sapling_note,
            "3.00000000 BLT of Sapling funds cannot be spent: from NU2 (block 52,063) the network is Orchard "
            "only.");
}

TEST(Overview, OfflineBarNamesTheNodeOnceAPassHasFailed) {
  // The address appears without its scheme but with port and path. What it says about the start of
  // Mainnet needs both the public node and Mainnet.
  for (const auto& [mode, network, text] : std::vector<std::tuple<NodeMode, Network, std::string>>{
           {NodeMode::OwnNode, Network::Mainnet,
            "Can't reach your node: brimletd at n:1/p does not answer. Start it, or choose another node."},
           {NodeMode::Custom, Network::Mainnet, "Can't reach the server: n:1/p does not answer."},
           {NodeMode::Public, Network::Testnet, "Can't reach the server: n:1/p does not answer."},
           {NodeMode::Public, Network::Mainnet,
            "Can't reach the server: n:1/p does not answer. Before Mainnet starts, its public server does "
            "not answer at all."},
       }) {
    StatusSnapshot snapshot{.network = network,
                            .rpc_config = rpc::RpcConfig{.url = "https://n:1/p", .mode = mode}};
    const OverviewView view = build_overview(snapshot, std::nullopt);
    EXPECT_THAT(view.offline_title + ": " + view.offline_text, StartsWith(text + " The wallet keeps trying"));
    // While the node is being checked it is not yet known to be offline, so the bar must stay
    // away.
    snapshot.node.checking = true;
    EXPECT_EQ(build_overview(snapshot, std::nullopt).offline_title, "");
  }
}

TEST(Redaction, CutsIdentifiersAndPhrasesAndNothingElse) {
  // A word of 24 letters is the longest that stays. Longer ones stay too if they have a colon, a
  // hyphen or a tab inside: spaces alone separate words, and what is cut must be letters and
  // digits throughout.
  for (const char* kept : {"", " two  spaces ", "abcdefghijklmnopqrstuvwx", "abcdefghijkl-mnopqrstuvwxyz",
                           "txid:abcdefghijklmnopqrstuvwxyz", "a\tabcdefghijklmnopqrstuvwxyz",
                           "Not enough spendable funds: this needs 1.0 BLT including the fee"})
    EXPECT_EQ(redact_log_text(kept), kept);
  // From 25 characters on, a word keeps its first six, and the brackets, commas or "é" around it
  // remain. A recovery phrase goes from its first word to its last, even with numbering, a line
  // break, a capital and a misspelt word in it.
  for (const auto& [text, logged] : std::map<std::string, std::string>{
           {"to (abcdefghijklmnopqrstuvwxyz), 1234567890123456789012345", "to (abcdef…), 123456…"},
           {"éabcdefghijklmnopqrstuvwxyz ", "éabcdef… "},
           {"is 1. Ozone\n2. drill, grab fiber curtain grace puddng thank cruise elder eight picnic zoo!",
            "is 1. …!"},
       })
    EXPECT_EQ(redact_log_text(text), logged);
}

TEST(Birthday, IsABlockNumberWithAnyCommas) {
  // White space around the number and commas anywhere in it are dropped, and blank text means that
  // no height was given. Leading zeros do not make a number too large; the last row is the
  // greatest that 32 bits can hold.
  for (const auto& [text, height] : std::map<std::string, std::optional<std::uint32_t>>{
           {"\u2003 ", {}}, {" 12,000 ", 12'000}, {"1,2,3", 123}, {"0004294967295", 4'294'967'295}})
    EXPECT_EQ(must(parse_birthday(text)), height);
  // A lone comma leaves no digits, which is an error and not the same as blank text.
  for (const char* text : {"1 2", "-1", "+1", ",", "1.0"})
    EXPECT_THAT(parse_birthday(text), FailsWith("The birthday height must be a block number, like 12000."));
  EXPECT_THAT(parse_birthday("4294967296"), FailsWith("That birthday height is too large."));
  // Without its comma this is 0, which is a number but below the first height allowed.
  EXPECT_THAT(parse_birthday("0,00"), FailsWith("The birthday height starts at 1."));
}

}  // namespace
}  // namespace brimlet::commands
