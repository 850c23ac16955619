/*
 * Builds the list of past and pending transactions from the wallet's data. Rows are first merged
 * by transaction id, sorted and cut to the limit, and just the remaining ones are described. For
 * that, a Describer indexes the notes by the transactions that created and spent them, so a
 * description needs a lookup and not a walk over all notes. Rows and index hold views and pointers
 * into the wallet data, which must stay unchanged until the list is complete.
 */
#include "wallet/wallet/history.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "wallet/sapling/memo_text.h"

namespace brimlet::wallet {
namespace {

using sapling::TxInfo;

// Amounts are added as unsigned numbers and read as signed at the end. A node can report absurd ones, and
// then the result is absurd too, but never undefined.

/// What one transaction did to the wallet's funds in one pool.
struct Flow {
  std::uint64_t received = 0;
  std::uint64_t spent = 0;
  // Counted apart from the value, because fee_of compares it with the number of inputs or spends
  // in the transaction.
  std::uint32_t spends = 0;

  bool any() const { return received > 0 || spent > 0; }
};

struct NoteActivity {
  Flow sapling;
  Flow orchard;
  std::vector<std::string_view> memos;  ///< In hex.
};

/// A transaction of the history, before the work of describing it. Most never get that far.
struct Row {
  std::optional<std::uint32_t> height;
  std::optional<std::int64_t> time;
  std::string_view txid;
  const TxInfo* record = nullptr;  ///< Null while the wallet knows it only as pending.
  const PendingTx* pending = nullptr;

  // The crossed operands put the greater height first, then the later time, and break ties by
  // ascending txid. A row without a height ranks above every 32-bit height, so rows at 100, none
  // and 120 come out as none, 120, 100.
  bool shown_before(const Row& other) const {
    constexpr std::uint64_t UNCONFIRMED = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t rank = height ? *height : UNCONFIRMED;
    const std::uint64_t other_rank = other.height ? *other.height : UNCONFIRMED;
    return std::tie(other_rank, other.time, txid) < std::tie(rank, time, other.txid);
  }
};

/// Each transaction once: by its transparent record, else its shielded one, else as pending.
std::vector<Row> rows_of(const WalletData& data) {
  std::vector<Row> rows;
  std::unordered_map<std::string_view, std::size_t> row_of;
  // The first row for a txid wins, and later ones get that row back. The map holds positions
  // because the vector may reallocate as it grows; for the same reason the returned reference is
  // good only until the next call.
  const auto add = [&](const Row& row) -> Row& {
    const auto [place, is_new] = row_of.try_emplace(row.txid, rows.size());
    if (is_new) rows.push_back(row);
    return rows[place->second];
  };
  const auto add_records = [&](const sapling::TxInfos& txs) {
    for (const auto& [key, tx] : txs) add({tx.height, tx.time, tx.txid, &tx});
  };

  add_records(data.transparent.txs);
  if (data.sapling) add_records(data.sapling->txs);
  for (const PendingTx& tx : data.pending) {
    Row& row = add({.time = static_cast<std::int64_t>(tx.created), .txid = tx.txid});
    // A transaction that already has a record keeps its height and time and just gains the pending
    // entry, from which the typed address is taken later. Of two pending entries with one txid,
    // the first stays.
    if (!row.pending) row.pending = &tx;
  }
  return rows;
}

void add_once(std::vector<std::string>& list, const std::string& text) {
  if (std::ranges::find(list, text) == list.end()) list.push_back(text);
}

// Keeps references to the wallet data and to the set of own addresses, so neither may go away
// before it does.
class Describer {
 public:
  Describer(const WalletData& data, const std::unordered_set<std::string>& own, std::uint32_t tip)
      : transparent_txs_(data.transparent.txs), own_(own), tip_(tip) {
    // Without a scanned tip the index stays empty, and transactions are described by their
    // transparent coins alone.
    if (!data.sapling || !data.sapling->tip) return;
    index(data.sapling->tip->notes, &NoteActivity::sapling);
    index(data.sapling->tip->orchard_notes, &NoteActivity::orchard);
  }

  HistoryEntry describe(const Row& row) const {
    HistoryEntry entry{.time = row.time, .txid = std::string(row.txid), .height = row.height};
    // The block itself counts: with the tip at 100, height 98 gives 3 and height 100 gives 1. The
    // minimum keeps a height above the known tip from wrapping around; it gives 1 too.
    if (row.height) entry.confirmations = tip_ - std::min(*row.height, tip_) + 1;
    if (row.record) {
      describe_record(*row.record, row.pending, entry);
    } else {
      describe_pending(*row.pending, entry);
    }
    return entry;
  }

 private:
  // Enters a note under the transaction that created it and, once spent, under the spending one
  // too. A note of 50 made in A and spent in B gives A 50 received, and B 50 spent with one spend.
  // The member pointer picks the pool, so one loop serves both.
  template <class Record>
  void index(const std::vector<Record>& notes, Flow NoteActivity::* pool) {
    for (const Record& note : notes) {
      NoteActivity& creation = activity_[note.txid];
      (creation.*pool).received += note.value;
      if (!note.internal) creation.memos.push_back(note.memo);
      if (!note.spent_in) continue;
      Flow& spending = activity_[*note.spent_in].*pool;
      spending.spent += note.value;
      ++spending.spends;
    }
  }

  bool is_own(const TxInfo::Output& output) const { return output.second && own_.contains(*output.second); }

  /// Null unless the input spends a coin of the wallet.
  const TxInfo::Output* own_coin(const TxInfo::Input& input) const {
    const auto& [txid, index] = input;
    const auto source = transparent_txs_.find(txid);
    // An unknown source transaction or an index past its outputs counts as a coin of someone else.
    if (source == transparent_txs_.end() || index >= source->second.outputs.size()) return nullptr;
    const TxInfo::Output& output = source->second.outputs[index];
    return is_own(output) ? &output : nullptr;
  }

  Flow coin_flow(const TxInfo& tx) const {
    Flow flow;
    for (const TxInfo::Output& output : tx.outputs) {
      if (is_own(output)) flow.received += output.first;
    }
    for (const TxInfo::Input& input : tx.inputs) {
      if (const TxInfo::Output* coin = own_coin(input)) {
        flow.spent += coin->first;
        ++flow.spends;
      }
    }
    return flow;
  }

  /// The wallet knows the value only of what it owns, so it can tell the fee only when it alone paid.
  static std::optional<std::uint64_t> fee_of(const TxInfo& tx, const Flow& coins, const NoteActivity& notes) {
    const bool paid = coins.spent > 0 || notes.sapling.spends > 0 || notes.orchard.spends > 0;
    // Coins and Sapling spends must match the transaction's own counts. For Orchard one spend by
    // the wallet is enough, or a balance that brings no value out of the pool.
    const bool alone = !tx.coinbase && coins.spends == tx.inputs.size() &&
                       notes.sapling.spends == tx.sapling_spends &&
                       (notes.orchard.spends > 0 || tx.orchard_value_balance <= 0);
    if (!paid || !alone) return std::nullopt;

    // A positive balance is value leaving the pool, a negative one value entering it. With coins
    // of 100, a Sapling balance of -60 and an output of 30, the fee is 10. Negative balances wrap
    // as unsigned and the sum wraps back; a result below zero yields no fee.
    std::uint64_t fee = coins.spent + tx.sapling_value_balance + tx.orchard_value_balance;
    for (const TxInfo::Output& output : tx.outputs) fee -= output.first;
    return static_cast<std::int64_t>(fee) >= 0 ? std::optional(fee) : std::nullopt;
  }

  void add_recipient(const PendingTx& pending, std::vector<std::string>& recipients) const {
    if (!pending.to.empty() && !own_.contains(pending.to)) add_once(recipients, pending.to);
  }

  std::vector<std::string> recipients_of(const TxInfo& tx, const PendingTx* pending) const {
    std::vector<std::string> recipients;
    for (const TxInfo::Output& output : tx.outputs) {
      if (output.second && !is_own(output)) recipients.push_back(*output.second);
    }
    // The chain tells only the receiver that was paid. Beside the unified address that the user typed, it
    // would read as a second payee.
    if (pending) add_recipient(*pending, recipients);
    // The addresses in sent_to serve when there is no pending entry, or when it and the outputs
    // named nobody but the wallet.
    if (pending && !recipients.empty()) return recipients;
    for (const auto& [address, value] : tx.sent_to) add_once(recipients, address);
    return recipients;
  }

  void describe_record(const TxInfo& tx, const PendingTx* pending, HistoryEntry& entry) const {
    const auto found = activity_.find(tx.txid);
    const NoteActivity notes = found == activity_.end() ? NoteActivity{} : found->second;
    const Flow coins = coin_flow(tx);
    const std::uint64_t received = coins.received + notes.sapling.received + notes.orchard.received;
    const std::uint64_t spent = coins.spent + notes.sapling.spent + notes.orchard.spent;

    // The unsigned difference may wrap and is right again once read as signed: 40 received and 100
    // spent gives -60.
    entry.amount = static_cast<std::int64_t>(received - spent);
    entry.fee = fee_of(tx, coins, notes);
    // In a transaction that the wallet did not pay for, the other outputs are not its recipients.
    if (spent > 0) entry.recipients = recipients_of(tx, pending);
    for (const std::string_view memo : notes.memos) {
      if (auto text = sapling::memo_text(memo); text && !text->empty())
        entry.memos.push_back(std::move(*text));
    }
    entry.coinbase = tx.coinbase;
    entry.involves_orchard = notes.orchard.any();
    entry.involves_shielded = notes.orchard.any() || notes.sapling.any();
  }

  void describe_pending(const PendingTx& tx, HistoryEntry& entry) const {
    // A payment to an own address costs just the fee. With an amount of 50 and a fee of 10 the
    // entry shows -10, and -60 when the payee is someone else.
    const std::uint64_t paid_away = own_.contains(tx.to) ? 0 : tx.amount;
    entry.amount = static_cast<std::int64_t>(0 - paid_away - tx.fee);
    entry.fee = tx.fee;
    add_recipient(tx, entry.recipients);
    entry.involves_orchard = tx.orchard_change > 0;
    entry.involves_shielded = !tx.nullifiers.empty() || tx.shielded_change > 0 || tx.orchard_change > 0;
  }

  const sapling::TxInfos& transparent_txs_;
  const std::unordered_set<std::string>& own_;
  std::uint32_t tip_;
  std::unordered_map<std::string_view, NoteActivity> activity_;  ///< By transaction id.
};

}  // namespace

std::vector<HistoryEntry> history_of(const WalletData& data, const std::unordered_set<std::string>& own,
                                     std::uint32_t tip, std::size_t limit) {
  std::vector<Row> rows = rows_of(data);
  std::ranges::sort(rows, &Row::shown_before);
  // The minimum lets the resize only shrink the list; a larger limit would otherwise append blank
  // rows, which have neither record nor pending entry to describe.
  rows.resize(std::min(rows.size(), limit));

  const Describer describer(data, own, tip);
  std::vector<HistoryEntry> entries;
  entries.reserve(rows.size());
  for (const Row& row : rows) entries.push_back(describer.describe(row));
  return entries;
}

}  // namespace brimlet::wallet
