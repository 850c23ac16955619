/*
 * Checks how history_of turns transparent, shielded and pending records into one list of entries.
 * Each test fills the records by hand and compares whole entries, so a field left out of an
 * expected entry must have its default value. Records with the same txid become one entry, and
 * amounts are what the wallet gained or lost.
 */
#include "wallet/wallet/history.h"

#include "tests/support/results.h"
#include "wallet/wallet/recipients.h"

namespace brimlet::wallet {
namespace {

using sapling::TxInfo;
using testing::ElementsAre;

class History : public testing::Test {
 protected:
  // The scan point must exist before a test edits the notes in it.
  History() { data.sapling.emplace().tip.emplace(); }

  void transparent(const TxInfo& tx) { data.transparent.txs[tx.txid] = tx; }
  void shielded(const TxInfo& tx) { data.sapling->txs[tx.txid] = tx; }
  // The wallet's own addresses are `mine` and `my change`, and the chain is at height 10. A
  // transaction at height 3 therefore has 10 - 3 + 1 = 8 confirmations.
  std::vector<HistoryEntry> history(std::size_t limit = 100) const {
    return history_of(data, {"mine", "my change"}, 10, limit);
  }

  WalletData data;
};

TEST_F(History, TellsTheFeeOfCoinsOnlyWhenAllWereItsOwn) {
  // Only the 1000 to `mine` counts. The other output is not listed as a recipient, since the
  // wallet paid nothing here.
  transparent({.txid = "mined", .height = 1, .coinbase = true, .outputs = {{1'000, "mine"}, {500, "fund"}}});
  // The input is the wallet's own 1000 and the outputs add up to 901, so the fee is 99 and the
  // amount is 600 - 1000 = -400. The output without an address counts towards the fee but names no
  // recipient.
  transparent({.txid = "paid",
               .height = 2,
               .inputs = {{"mined", 0}},
               .outputs = {{300, "bob"}, {600, "mine"}, {1, std::nullopt}}});
  // The same transaction in the shielded records adds no second entry, and the transparent height
  // of 2 wins over 9.
  shielded({.txid = "paid", .height = 9});
  // One input is the wallet's 600 and the other is bob's 300. As not all inputs are its own, no
  // fee is given, and the amount is -600.
  transparent(
      {.txid = "joint", .height = 3, .inputs = {{"paid", 1}, {"paid", 0}}, .outputs = {{100, "carol"}}});
  // Neither input can be found in the records, so both count as someone else's. Height 11 is above
  // the chain height of 10 and still gives one confirmation, not zero or a wrapped number.
  transparent({.txid = "got",
               .height = 11,
               .inputs = {{"paid", 7}, {"unknown", 0}},
               .outputs = {{50, "mine"}, {9, "dave"}}});

  EXPECT_THAT(
      history(),
      ElementsAre(
          HistoryEntry{.txid = "got", .height = 11, .amount = 50, .confirmations = 1},
          HistoryEntry{
              .txid = "joint", .recipients = {"carol"}, .height = 3, .amount = -600, .confirmations = 8},
          HistoryEntry{.fee = 99,
                       .txid = "paid",
                       .recipients = {"bob"},
                       .height = 2,
                       .amount = -400,
                       .confirmations = 9},
          HistoryEntry{
              .txid = "mined", .height = 1, .amount = 1'000, .confirmations = 10, .coinbase = true}));
}

TEST_F(History, NetsNotesOfBothPoolsAndShowsOnlyOthersMemos) {
  const auto memo = [](std::string_view text) { return must(memo_hex(text)); };
  data.sapling->tip.edit().notes = {{.txid = "got", .value = 900, .memo = memo("first"), .spent_in = "paid"}};
  // The empty memo is left out of the entry for `got` although its value counts: 900 + 20 + 3 =
  // 923. The internal note is change, so its memo is not shown.
  data.sapling->tip.edit().orchard_notes = {
      {.txid = "got", .value = 20, .memo = memo("second")},
      {.txid = "got", .value = 3, .memo = memo("")},
      {.txid = "paid", .value = 500, .internal = true, .memo = memo("change")}};
  shielded({.txid = "got", .height = 1, .sapling_spends = 1});
  // The two pools balance to 900 - 890 = 10, which is the fee. The amount is the change less the
  // spent note, 500 - 900 = -400, and equals the 200 + 190 paid plus that fee.
  shielded({.txid = "paid",
            .height = 2,
            .sapling_spends = 1,
            .sapling_value_balance = 900,
            .sent_to = {{"bob", 200}, {"bob", 190}},
            .orchard_value_balance = -890});
  // The recipient as typed replaces the addresses found by the scan, which would name bob.
  data.pending = {{.txid = "paid", .to = "bob as typed"}};

  EXPECT_THAT(history(), ElementsAre(HistoryEntry{.fee = 10,
                                                  .txid = "paid",
                                                  .recipients = {"bob as typed"},
                                                  .height = 2,
                                                  .amount = -400,
                                                  .confirmations = 9,
                                                  .involves_shielded = true,
                                                  .involves_orchard = true},
                                     HistoryEntry{.txid = "got",
                                                  .memos = {"first", "second"},
                                                  .height = 1,
                                                  .amount = 923,
                                                  .confirmations = 10,
                                                  .involves_shielded = true,
                                                  .involves_orchard = true}));

  // The wallet knows only one note spent in this transaction. With two spends the other belongs to
  // someone else, so the fee can no longer be told.
  data.sapling->txs["paid"].sapling_spends = 2;
  EXPECT_EQ(history()[0].fee, std::nullopt);
}

TEST_F(History, APendingPaymentToItselfCostsOnlyItsFee) {
  // The first payment costs 100 + 7. The second goes to the wallet's own address, so the 100 is
  // neither lost nor shown with a recipient. Nullifiers or shielded change are enough to mark an
  // entry as shielded.
  data.pending = {
      {.txid = "out", .to = "bob", .amount = 100, .fee = 7, .created = 2, .nullifiers = {"n"}},
      {.txid = "shield", .to = "my change", .amount = 100, .fee = 7, .created = 1, .orchard_change = 100}};
  EXPECT_THAT(history(), ElementsAre(HistoryEntry{.time = 2,
                                                  .fee = 7,
                                                  .txid = "out",
                                                  .recipients = {"bob"},
                                                  .amount = -107,
                                                  .involves_shielded = true},
                                     HistoryEntry{.time = 1,
                                                  .fee = 7,
                                                  .txid = "shield",
                                                  .amount = -7,
                                                  .involves_shielded = true,
                                                  .involves_orchard = true}));
}

// The pending entry has no height and comes first. At height 5 the later time leads, and the equal
// times of c and d are settled by the id. The entry a has the latest time but the lowest height,
// so it is sixth and the limit of 5 drops it.
TEST_F(History, IsCutAfterSortingByHeightThenTimeThenId) {
  transparent({.txid = "a", .height = 4, .time = 99});
  transparent({.txid = "b", .height = 5});
  transparent({.txid = "d", .height = 5, .time = 1});
  shielded({.txid = "c", .height = 5, .time = 1});
  shielded({.txid = "e", .height = 5, .time = 2});
  data.pending = {{.txid = "f"}};

  std::string order;
  for (const HistoryEntry& entry : history(5)) order += entry.txid;
  EXPECT_EQ(order, "fecdb");
}

}  // namespace
}  // namespace brimlet::wallet
