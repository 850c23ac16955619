// The stored form of every record in the body. Other programs share it: the names, their order and what is
// left out are all part of the file format.
#include "wallet/storage/wallet_data.h"

#include "platform/json/json.h"
#include "wallet/storage/json_names.h"

namespace brimlet {

using json::defaulted;
using json::member;
using json::sparse;

// clang-format off

namespace rpc {

constexpr auto json_table(json::For<RpcConfig> /*tag*/) {
  using R = RpcConfig;
  return json::record("RpcConfig",
                      member("url", &R::url),
                      member("cookie_path", &R::cookie_path),
                      defaulted("timeout_secs", &R::timeout_secs),
                      defaulted("mode", &R::mode));
}

constexpr auto json_table(json::For<NodeUtxo> /*tag*/) {
  using R = NodeUtxo;
  return json::record("NodeUtxo",
                      member("address", &R::address),
                      member("txid", &R::txid),
                      member("outputIndex", &R::output_index),
                      member("script", &R::script),
                      member("satoshis", &R::satoshis),
                      member("height", &R::height));
}

}  // namespace rpc

namespace orchard_pool {

constexpr auto json_table(json::For<OrchardNoteRec> /*tag*/) {
  using R = OrchardNoteRec;
  return json::record("OrchardNoteRec",
                      member("txid", &R::txid),
                      member("action_index", &R::action_index),
                      member("height", &R::height),
                      member("value", &R::value),
                      member("internal", &R::internal),
                      member("recipient", &R::recipient),
                      member("rho", &R::rho),
                      member("rseed", &R::rseed),
                      member("nullifier", &R::nullifier),
                      member("memo", &R::memo),
                      member("witness", &R::witness),
                      member("spent_in", &R::spent_in),
                      member("spent_height", &R::spent_height));
}

}  // namespace orchard_pool

namespace sapling {

constexpr auto json_table(json::For<NoteRec> /*tag*/) {
  using R = NoteRec;
  return json::record("NoteRec",
                      member("txid", &R::txid),
                      member("output_index", &R::output_index),
                      member("height", &R::height),
                      member("value", &R::value),
                      member("internal", &R::internal),
                      member("recipient", &R::recipient),
                      member("rseed", &R::rseed),
                      member("nullifier", &R::nullifier),
                      member("memo", &R::memo),
                      member("witness", &R::witness),
                      member("spent_in", &R::spent_in),
                      member("spent_height", &R::spent_height));
}

constexpr auto json_table(json::For<ScanPoint> /*tag*/) {
  using R = ScanPoint;
  return json::record("ScanPoint",
                      member("height", &R::height),
                      member("block_hash", &R::block_hash),
                      member("tree", &R::tree),
                      member("notes", &R::notes),
                      defaulted("orchard_tree", &R::orchard_tree),
                      defaulted("orchard_notes", &R::orchard_notes));
}

constexpr auto json_table(json::For<TxInfo> /*tag*/) {
  using R = TxInfo;
  return json::record("TxInfo",
                      member("txid", &R::txid),
                      member("height", &R::height),
                      member("time", &R::time),
                      member("coinbase", &R::coinbase),
                      member("inputs", &R::inputs),
                      member("outputs", &R::outputs),
                      member("sapling_spends", &R::sapling_spends),
                      member("sapling_value_balance", &R::sapling_value_balance),
                      member("sent_to", &R::sent_to),
                      defaulted("orchard_actions", &R::orchard_actions),
                      defaulted("orchard_value_balance", &R::orchard_value_balance));
}

constexpr auto json_table(json::For<SaplingState> /*tag*/) {
  using R = SaplingState;
  return json::record("SaplingState",
                      member("birthday", &R::birthday),
                      member("next_diversifier", &R::next_diversifier),
                      defaulted("current_diversifier", &R::current_diversifier),
                      member("tip", &R::tip),
                      member("history", &R::history),
                      defaulted("txs", &R::txs),
                      defaulted("note_blocks", &R::note_blocks));
}

}  // namespace sapling

namespace exchange {

constexpr auto json_table(json::For<BookEntryKind> /*tag*/) { return json::variants("sapling", "unified"); }

constexpr auto json_table(json::For<BookEntry> /*tag*/) {
  using R = BookEntry;
  return json::record("BookEntry",
                      member("index", &R::index),
                      member("kind", &R::kind),
                      member("address", &R::address),
                      sparse("label", &R::label),
                      member("created", &R::created),
                      member("created_height", &R::created_height));
}

constexpr auto json_table(json::For<Payment> /*tag*/) {
  using R = Payment;
  return json::record("Payment",
                      member("to", &R::to),
                      member("amount", &R::amount),
                      defaulted("memo", &R::memo));
}

constexpr auto json_table(json::For<SendRecord> /*tag*/) {
  using R = SendRecord;
  return json::record("SendRecord",
                      member("request_id", &R::request_id),
                      member("txid", &R::txid),
                      member("payments", &R::payments),
                      sparse("shield", &R::shield),
                      member("fee", &R::fee),
                      member("expiry_height", &R::expiry_height),
                      member("created", &R::created),
                      member("raw_hex", &R::raw_hex),
                      sparse("rejected", &R::rejected));
}

constexpr auto json_table(json::For<ExchangeData> /*tag*/) {
  using R = ExchangeData;
  return json::record("ExchangeData",
                      defaulted("addresses", &R::addresses),
                      defaulted("sends", &R::sends));
}

}  // namespace exchange

namespace wallet {

constexpr auto json_table(json::For<ImportedKey> /*tag*/) {
  using R = ImportedKey;
  return json::record("ImportedKey",
                      member("secret_hex", &R::secret_hex),
                      member("address", &R::address),
                      member("label", &R::label));
}

constexpr auto json_table(json::For<WatchOnlyData> /*tag*/) {
  using R = WatchOnlyData;
  return json::record("WatchOnlyData",
                      member("viewing_key", &R::viewing_key),
                      member("encoding", &R::encoding),
                      member("imported", &R::imported));
}

constexpr auto json_table(json::For<StoredUtxo> /*tag*/) {
  return json::derived_record<rpc::NodeUtxo>("StoredUtxo", member("coinbase", &StoredUtxo::coinbase));
}

constexpr auto json_table(json::For<TransparentState> /*tag*/) {
  using R = TransparentState;
  return json::record("TransparentState",
                      member("height", &R::height),
                      member("utxos", &R::utxos),
                      member("txs", &R::txs));
}

constexpr auto json_table(json::For<PendingTx> /*tag*/) {
  using R = PendingTx;
  return json::record("PendingTx",
                      member("txid", &R::txid),
                      member("inputs", &R::inputs),
                      member("to", &R::to),
                      member("amount", &R::amount),
                      member("fee", &R::fee),
                      member("change", &R::change),
                      member("change_address", &R::change_address),
                      member("expiry_height", &R::expiry_height),
                      member("created", &R::created),
                      defaulted("nullifiers", &R::nullifiers),
                      defaulted("shielded_change", &R::shielded_change),
                      defaulted("orchard_change", &R::orchard_change),
                      defaulted("raw_hex", &R::raw_hex));
}

constexpr auto json_table(json::For<WalletData> /*tag*/) {
  using R = WalletData;
  return json::record("WalletData",
                      sparse("seed_phrase", &R::seed_phrase),
                      member("network", &R::network),
                      member("rpc", &R::rpc),
                      member("next_external", &R::next_external),
                      member("next_internal", &R::next_internal),
                      defaulted("imported", &R::imported),
                      defaulted("labels", &R::labels),
                      defaulted("pending", &R::pending),
                      defaulted("coinbase_cache", &R::coinbase_cache),
                      defaulted("sapling", &R::sapling),
                      defaulted("transparent", &R::transparent),
                      sparse("watch_only", &R::watch_only),
                      sparse("exchange", &R::exchange));
}

// clang-format on

Result<SecretString> serialize_wallet_data(const WalletData& data) {
  platform::Result<SecretString> body = json::write(data);
  if (!body) return fail(error::Internal{body.error().message});
  return std::move(*body);
}

Result<WalletData> deserialize_wallet_data(ByteView body) {
  json::Read<WalletData> data = json::read<WalletData>(platform::text_of(body));
  if (!data) return fail(error::CorruptWalletFile{data.error().fmt()});
  return std::move(*data);
}

}  // namespace wallet
}  // namespace brimlet
