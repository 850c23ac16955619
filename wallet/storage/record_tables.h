// The stored form of every record in the body. Other programs share it: the names, their order and what is
// left out are all part of the file format.
#pragma once

#include "platform/json/json.h"
#include "wallet/storage/json_names.h"
#include "wallet/storage/wallet_data.h"

namespace brimlet {

// clang-format off

namespace rpc {

// The unnamed parameter is only a tag: its type picks the overload, and argument-dependent lookup
// finds it through the record's own namespace, so a table has to stay in the namespace of its
// record. Each entry ties a stored name to a member pointer. Renaming a C++ member therefore
// leaves the file format alone, while editing the quoted text changes it.
constexpr auto json_table(json::For<RpcConfig> /*tag*/) {
  using R = RpcConfig;
  // The two `defaulted` members are those to which the struct gives a meaningful initializer, 15
  // seconds and OwnNode.
  return json::record("RpcConfig",
                      json::member("url", &R::url),
                      json::member("cookie_path", &R::cookie_path),
                      json::defaulted("timeout_secs", &R::timeout_secs),
                      json::defaulted("mode", &R::mode));
}

// `outputIndex` is the one stored name in these tables that is not in snake case, so it must not
// be brought into line with `output_index` in NoteRec. StoredUtxo builds on this table, and a
// change here reaches it too.
constexpr auto json_table(json::For<NodeUtxo> /*tag*/) {
  using R = NodeUtxo;
  return json::record("NodeUtxo",
                      json::member("address", &R::address),
                      json::member("txid", &R::txid),
                      json::member("outputIndex", &R::output_index),
                      json::member("script", &R::script),
                      json::member("satoshis", &R::satoshis),
                      json::member("height", &R::height));
}

}  // namespace rpc

namespace orchard_pool {

// Differs from the Sapling table in `action_index`, which stands where that one has
// `output_index`, and in `rho`, which comes before `rseed`. The byte strings are hex text by the
// time they get here, so a damaged one is noticed only when `note` or `read_witness` decodes it,
// not by this table.
constexpr auto json_table(json::For<OrchardNoteRec> /*tag*/) {
  using R = OrchardNoteRec;
  return json::record("OrchardNoteRec",
                      json::member("txid", &R::txid),
                      json::member("action_index", &R::action_index),
                      json::member("height", &R::height),
                      json::member("value", &R::value),
                      json::member("internal", &R::internal),
                      json::member("recipient", &R::recipient),
                      json::member("rho", &R::rho),
                      json::member("rseed", &R::rseed),
                      json::member("nullifier", &R::nullifier),
                      json::member("memo", &R::memo),
                      json::member("witness", &R::witness),
                      json::member("spent_in", &R::spent_in),
                      json::member("spent_height", &R::spent_height));
}

}  // namespace orchard_pool

namespace sapling {

// The `rseed` here starts with its tag byte and has 66 hex digits, where the one in OrchardNoteRec
// has 64. The two cannot be swapped, though both are plain strings to the table.
constexpr auto json_table(json::For<NoteRec> /*tag*/) {
  using R = NoteRec;
  return json::record("NoteRec",
                      json::member("txid", &R::txid),
                      json::member("output_index", &R::output_index),
                      json::member("height", &R::height),
                      json::member("value", &R::value),
                      json::member("internal", &R::internal),
                      json::member("recipient", &R::recipient),
                      json::member("rseed", &R::rseed),
                      json::member("nullifier", &R::nullifier),
                      json::member("memo", &R::memo),
                      json::member("witness", &R::witness),
                      json::member("spent_in", &R::spent_in),
                      json::member("spent_height", &R::spent_height));
}

// The Sapling tree and notes have the bare names `tree` and `notes`; only the Orchard ones carry a
// prefix. The Orchard pair is `defaulted`, while everything before it is a plain `member`.
constexpr auto json_table(json::For<ScanPoint> /*tag*/) {
  using R = ScanPoint;
  return json::record("ScanPoint",
                      json::member("height", &R::height),
                      json::member("block_hash", &R::block_hash),
                      json::member("tree", &R::tree),
                      json::member("notes", &R::notes),
                      json::defaulted("orchard_tree", &R::orchard_tree),
                      json::defaulted("orchard_notes", &R::orchard_notes));
}

// Follows the same split as ScanPoint: the Sapling members are plain and the Orchard ones are
// `defaulted` and come last.
constexpr auto json_table(json::For<TxInfo> /*tag*/) {
  using R = TxInfo;
  return json::record("TxInfo",
                      json::member("txid", &R::txid),
                      json::member("height", &R::height),
                      json::member("time", &R::time),
                      json::member("coinbase", &R::coinbase),
                      json::member("inputs", &R::inputs),
                      json::member("outputs", &R::outputs),
                      json::member("sapling_spends", &R::sapling_spends),
                      json::member("sapling_value_balance", &R::sapling_value_balance),
                      json::member("sent_to", &R::sent_to),
                      json::defaulted("orchard_actions", &R::orchard_actions),
                      json::defaulted("orchard_value_balance", &R::orchard_value_balance));
}

// `current_diversifier` is `defaulted` yet stands between plain members. Its place is part of the
// stored order, so it is not to be moved down to the other `defaulted` entries.
constexpr auto json_table(json::For<SaplingState> /*tag*/) {
  using R = SaplingState;
  return json::record("SaplingState",
                      json::member("birthday", &R::birthday),
                      json::member("next_diversifier", &R::next_diversifier),
                      json::defaulted("current_diversifier", &R::current_diversifier),
                      json::member("tip", &R::tip),
                      json::member("history", &R::history),
                      json::defaulted("txs", &R::txs),
                      json::defaulted("note_blocks", &R::note_blocks));
}

}  // namespace sapling

namespace exchange {

// The list names no enumerators, so a text is tied to its kind by position alone: "sapling" is the
// first and "unified" the second. A new kind goes in at the same position in the enum and here.
constexpr auto json_table(json::For<BookEntryKind> /*tag*/) { return json::variants("sapling", "unified"); }

constexpr auto json_table(json::For<BookEntry> /*tag*/) {
  using R = BookEntry;
  return json::record("BookEntry",
                      json::member("index", &R::index),
                      json::member("kind", &R::kind),
                      json::member("address", &R::address),
                      json::sparse("label", &R::label),
                      json::member("created", &R::created),
                      json::member("created_height", &R::created_height));
}

// SendRecord holds a list of these under `payments`, so a change to this table changes each stored
// send as well.
constexpr auto json_table(json::For<Payment> /*tag*/) {
  using R = Payment;
  return json::record("Payment",
                      json::member("to", &R::to),
                      json::member("amount", &R::amount),
                      json::defaulted("memo", &R::memo));
}

// `shield` and `rejected` are `sparse` and keep their places among the plain members, one in the
// middle and one at the end.
constexpr auto json_table(json::For<SendRecord> /*tag*/) {
  using R = SendRecord;
  return json::record("SendRecord",
                      json::member("request_id", &R::request_id),
                      json::member("txid", &R::txid),
                      json::member("payments", &R::payments),
                      json::sparse("shield", &R::shield),
                      json::member("fee", &R::fee),
                      json::member("expiry_height", &R::expiry_height),
                      json::member("created", &R::created),
                      json::member("raw_hex", &R::raw_hex),
                      json::sparse("rejected", &R::rejected));
}

// The only record here without a plain `member`: both of its collections are `defaulted`.
constexpr auto json_table(json::For<ExchangeData> /*tag*/) {
  using R = ExchangeData;
  return json::record("ExchangeData",
                      json::defaulted("addresses", &R::addresses),
                      json::defaulted("sends", &R::sends));
}

}  // namespace exchange

namespace wallet {

// The secret goes into the body as readable hex. It is encrypted only later, with the whole body,
// in `SaveOrder::write`, which is why the text made from this table has to be handled as a secret
// until then.
constexpr auto json_table(json::For<ImportedKey> /*tag*/) {
  using R = ImportedKey;
  return json::record("ImportedKey",
                      json::member("secret_hex", &R::secret_hex),
                      json::member("address", &R::address),
                      json::member("label", &R::label));
}

// This `imported` is separate from the member of the same name in WalletData, which is the one
// that `serialize_imported_field` writes.
constexpr auto json_table(json::For<WatchOnlyData> /*tag*/) {
  using R = WatchOnlyData;
  return json::record("WatchOnlyData",
                      json::member("viewing_key", &R::viewing_key),
                      json::member("encoding", &R::encoding),
                      json::member("imported", &R::imported));
}

constexpr auto json_table(json::For<StoredUtxo> /*tag*/) {
  // The members of NodeUtxo come from that record's own table, and only `coinbase` is added here,
  // so the two cannot drift apart.
  return json::derived_record<rpc::NodeUtxo>("StoredUtxo", json::member("coinbase", &StoredUtxo::coinbase));
}

// `txs` also has a writer of its own, `serialize_txs_field`, which goes through this entry;
// renaming it here renames it there.
constexpr auto json_table(json::For<TransparentState> /*tag*/) {
  using R = TransparentState;
  return json::record("TransparentState",
                      json::member("height", &R::height),
                      json::member("utxos", &R::utxos),
                      json::member("txs", &R::txs));
}

// The last four entries are `defaulted`, and the nine before them are plain. `raw_hex` is among
// the `defaulted` ones here but is a plain member of SendRecord.
constexpr auto json_table(json::For<PendingTx> /*tag*/) {
  using R = PendingTx;
  return json::record("PendingTx",
                      json::member("txid", &R::txid),
                      json::member("inputs", &R::inputs),
                      json::member("to", &R::to),
                      json::member("amount", &R::amount),
                      json::member("fee", &R::fee),
                      json::member("change", &R::change),
                      json::member("change_address", &R::change_address),
                      json::member("expiry_height", &R::expiry_height),
                      json::member("created", &R::created),
                      json::defaulted("nullifiers", &R::nullifiers),
                      json::defaulted("shielded_change", &R::shielded_change),
                      json::defaulted("orchard_change", &R::orchard_change),
                      json::defaulted("raw_hex", &R::raw_hex));
}

// The root of the body; the other tables are reached from its members. The secrets are not
// gathered in one place: `seed_phrase` stands at the top, while imported keys come in through
// `imported`.
constexpr auto json_table(json::For<WalletData> /*tag*/) {
  using R = WalletData;
  return json::record("WalletData",
                      json::sparse("seed_phrase", &R::seed_phrase),
                      json::member("network", &R::network),
                      json::member("rpc", &R::rpc),
                      json::member("next_external", &R::next_external),
                      json::member("next_internal", &R::next_internal),
                      json::defaulted("imported", &R::imported),
                      json::defaulted("labels", &R::labels),
                      json::defaulted("pending", &R::pending),
                      json::defaulted("coinbase_cache", &R::coinbase_cache),
                      json::defaulted("sapling", &R::sapling),
                      json::defaulted("transparent", &R::transparent),
                      json::sparse("watch_only", &R::watch_only),
                      json::sparse("exchange", &R::exchange));
}

// clang-format on

// The parts of the body one at a time, each through its table. A `_field` writer appends the member with its
// name to the open object; a reader takes the value that comes next.

inline constexpr auto serialize_network_field = json::write_field<&WalletData::network>;
// These writers append one member each and know nothing of the others, so code that builds the
// body from them has to call them in the order of the WalletData table. `next_external` and
// `next_internal` belong between this member and `imported`, for example.
inline constexpr auto serialize_rpc_field = json::write_field<&WalletData::rpc>;
inline constexpr auto serialize_imported_field = json::write_field<&WalletData::imported>;
inline constexpr auto serialize_labels_field = json::write_field<&WalletData::labels>;
inline constexpr auto serialize_pending_field = json::write_field<&WalletData::pending>;
inline constexpr auto serialize_coinbase_cache_field = json::write_field<&WalletData::coinbase_cache>;
inline constexpr auto serialize_sapling_field = json::write_field<&WalletData::sapling>;
inline constexpr auto serialize_transparent_field = json::write_field<&WalletData::transparent>;
inline constexpr auto serialize_watch_only_field = json::write_field<&WalletData::watch_only>;
inline constexpr auto serialize_exchange_field = json::write_field<&WalletData::exchange>;
// A member of TransparentState, not of WalletData, so the object open at this point has to be the
// transparent state. SaplingState has a `txs` too, which this does not write.
inline constexpr auto serialize_txs_field = json::write_field<&TransparentState::txs>;
// Writes the value without a member name, unlike the writers above, so the caller provides the
// name or the place in an array.
inline constexpr auto serialize_scan_point = json::write_value<sapling::ScanPoint>;

// A reader is not told which member it reads. The caller has to match the name first and then pick
// the reader of that member's type.
inline constexpr auto deserialize_network = json::read_next<Network>;
inline constexpr auto deserialize_rpc_config = json::read_next<rpc::RpcConfig>;
inline constexpr auto deserialize_node_mode = json::read_next<rpc::NodeMode>;
inline constexpr auto deserialize_imported_keys = json::read_next<std::vector<ImportedKey>>;
inline constexpr auto deserialize_pending_txs = json::read_next<std::vector<PendingTx>>;
// Optional, so that a wallet without Sapling state can be told from one whose state is empty.
inline constexpr auto deserialize_sapling_state = json::read_next<std::optional<sapling::SaplingState>>;
inline constexpr auto deserialize_scan_point = json::read_next<sapling::ScanPoint>;
inline constexpr auto deserialize_note_recs = json::read_next<std::vector<sapling::NoteRec>>;
// Not interchangeable with the reader above, as the records differ in `action_index` and `rho`.
inline constexpr auto deserialize_orchard_note_recs =
    json::read_next<std::vector<orchard_pool::OrchardNoteRec>>;
// Reads the whole TxInfos collection, not a single TxInfo.
inline constexpr auto deserialize_tx_info = json::read_next<sapling::TxInfos>;
inline constexpr auto deserialize_transparent_state = json::read_next<TransparentState>;
inline constexpr auto deserialize_stored_utxos = json::read_next<std::vector<StoredUtxo>>;
inline constexpr auto deserialize_watch_only_data = json::read_next<std::optional<WatchOnlyData>>;
// Reads the whole ExchangeData, both addresses and sends, and not one SendRecord. Unlike the
// reader for watch-only data, it gives a plain value and not an optional one.
inline constexpr auto deserialize_exchange_record = json::read_next<exchange::ExchangeData>;
inline constexpr auto deserialize_book_entries = json::read_next<std::vector<exchange::BookEntry>>;
inline constexpr auto deserialize_book_entry_kind = json::read_next<exchange::BookEntryKind>;
// A map keeps its keys sorted, so the order of the entries says nothing about the order in which
// the payments were sent.
inline constexpr auto deserialize_send_records = json::read_next<std::map<std::string, exchange::SendRecord>>;
inline constexpr auto deserialize_payments = json::read_next<std::vector<exchange::Payment>>;

}  // namespace wallet
}  // namespace brimlet
