/*
 * Pins down the JSON body of a wallet, since files already saved must stay readable. One literal
 * text and one value built in code describe the same full wallet, and are compared in both
 * directions. Further tests feed in short, odd and faulty bodies, then call the record functions
 * one by one and expect the same text or the same faults as in the whole body. The tables at the
 * end reach readers of different types through outcome(), which turns each result into text.
 */
#include "wallet/storage/wallet_data.h"

#include <gmock/gmock.h>

#include "tests/support/results.h"
#include "wallet/storage/record_tables.h"

namespace brimlet::wallet {
namespace {

using testing::HasSubstr;

/// Every member of every record, each with a value of its own.
constexpr std::string_view FULL_BODY =
    R"({"seed_phrase":"one two","network":"Mainnet",)"
    R"("rpc":{"url":"https://n","cookie_path":"/é/.cookie","timeout_secs":18446744073709551615,"mode":"Custom"},)"
    R"("next_external":1,"next_internal":2,"imported":[{"secret_hex":"5ec","address":"t1","label":"old"}],)"
    R"("labels":{"B":"a\n\"b\"\u0001","a":""},)"
    R"("pending":[{"txid":"p","inputs":["i:0"],"to":"t2","amount":3,"fee":4,"change":5,"change_address":"t3",)"
    R"("expiry_height":6,"created":7,"nullifiers":["nf"],"shielded_change":8,"orchard_change":9,"raw_hex":"ff"}],)"
    R"("coinbase_cache":{"10":true,"9":false},)"
    R"("sapling":{"birthday":10,"next_diversifier":18446744073709551616,"current_diversifier":11,)"
    R"("tip":{"height":12,"block_hash":"bh","tree":"st",)"
    R"("notes":[{"txid":"s","output_index":13,"height":14,"value":15,"internal":true,"recipient":"sr",)"
    R"("rseed":"ss","nullifier":"sn","memo":"sm","witness":"sw","spent_in":"si","spent_height":16}],)"
    R"("orchard_tree":"ot",)"
    R"("orchard_notes":[{"txid":"o","action_index":17,"height":18,"value":19,"internal":true,"recipient":"or",)"
    R"("rho":"oh","rseed":"os","nullifier":"on","memo":"om","witness":"ow","spent_in":"oi","spent_height":20}]},)"
    R"("history":[{"height":21,"block_hash":"","tree":"","notes":[],"orchard_tree":"","orchard_notes":[]}],)"
    R"("txs":{"x":{"txid":"x1","height":22,"time":-23,"coinbase":true,"inputs":[["in",24]],)"
    R"("outputs":[[25,"t4"],[26,null]],"sapling_spends":27,"sapling_value_balance":-28,"sent_to":[["z",29]],)"
    R"("orchard_actions":30,"orchard_value_balance":-31}},"note_blocks":{"9":"h9","10":"h10"}},)"
    R"("transparent":{"height":32,"utxos":[{"address":"t5","txid":"u","outputIndex":33,"script":"76",)"
    R"("satoshis":34,"height":35,"coinbase":true}],"txs":{}},)"
    R"("watch_only":{"viewing_key":"vk","encoding":"ufvk","imported":36},)"
    R"("exchange":{"addresses":[{"index":37,"kind":"unified","address":"u1","label":"l","created":38,)"
    R"("created_height":39}],"sends":{"k":{"request_id":"r","txid":"e","payments":[{"to":"t6","amount":40,)"
    R"("memo":"m"}],"shield":true,"fee":41,"expiry_height":42,"created":43,"raw_hex":"ee","rejected":"no"}}}})";

// The next diversifier is 2^64, one more than 64 bits can hold, so it fails if it passes through a
// narrower integer on the way. The checkpoint sets its height alone, which shows that a
// checkpoint's other members are written even when they hold nothing.
sapling::SaplingState full_scan_state() {
  return {.birthday = 10,
          .next_diversifier = platform::Uint128{1} << 64,
          .current_diversifier = 11,
          .tip = sapling::ScanPoint{12,
                                    "bh",
                                    "st",
                                    {{"s", 13, 14, 15, true, "sr", "ss", "sn", "sm", "sw", "si", 16}},
                                    "ot",
                                    {{"o", 17, 18, 19, true, "or", "oh", "os", "on", "om", "ow", "oi", 20}}},
          .history = {sapling::ScanPoint{.height = 21}},
          .txs = {{"x",
                   {"x1",
                    22,
                    -23,
                    true,
                    {{"in", 24}},
                    {{25, "t4"}, {26, std::nullopt}},
                    27,
                    -28,
                    {{"z", 29}},
                    30,
                    -31}}},
          .note_blocks = {{10, "h10"}, {9, "h9"}}};
}

WalletData full_data() {
  return {.seed_phrase = SecretString("one two"),
          .network = Network::Mainnet,
          .rpc = {"https://n", "/é/.cookie", UINT64_MAX, rpc::NodeMode::Custom},
          .next_external = 1,
          .next_internal = 2,
          .imported = {{SecretString("5ec"), "t1", "old"}},
          .labels = {{"a", ""}, {"B", "a\n\"b\"\x01"}},
          .pending = {{"p", {"i:0"}, "t2", 3, 4, 5, "t3", 6, 7, {"nf"}, 8, 9, "ff"}},
          .coinbase_cache = {{"9", false}, {"10", true}},
          .sapling = full_scan_state(),
          .transparent = {.height = 32, .utxos = {{{"t5", "u", 33, "76", 34, 35}, true}}},
          .watch_only = WatchOnlyData{SecretString("vk"), "ufvk", 36},
          .exchange = {.addresses = {{37, exchange::BookEntryKind::Unified, "u1", "l", 38, 39}},
                       .sends = {{"k", {"r", "e", {{"t6", 40, "m"}}, true, 41, 42, 43, "ee", "no"}}}}};
}

Result<WalletData> read(std::string_view body) { return deserialize_wallet_data(platform::bytes_of(body)); }

// Reads a body and writes it again, which shows the one form that the different accepted spellings
// end in.
std::string rewritten(std::string_view body) {
  return std::string(must(serialize_wallet_data(must(read(body)))).view());
}

/// The least body there is, and `member`.
std::string body_with(std::string_view member) {
  // The four members here are the ones a body cannot do without. The text ends in a comma before
  // `member`, so `member` must hold at least one name and value.
  return R"({"network":"Regtest","rpc":{"url":"u"},"next_external":0,"next_internal":0,)" +
         std::string(member) + "}";
}

TEST(WalletBody, IsWrittenAndReadByteForByte) {
  // Comparing with a literal, and not just reading back what was written, catches a member renamed
  // or moved in the writer and the reader alike.
  EXPECT_EQ(must(serialize_wallet_data(full_data())).view(), FULL_BODY);
  EXPECT_EQ(must(read(FULL_BODY)), full_data());
}

TEST(WalletBody, FillsInDefaultsAndLeavesOutWhatIsEmpty) {
  // Three spellings of the same wallet: with an unknown member, which is skipped; with a null and
  // an empty list for optional parts; and as a bare list in member order, where the network is an
  // object with one key. An absent seed phrase, watch_only or exchange is left out on writing, but
  // sapling and cookie_path are written as null.
  for (const std::string& body :
       {body_with(R"("unknown":[{}])"), body_with(R"("watch_only":null,"exchange":[])"),
        std::string(R"(["",{"Regtest":null},["u",null],0,0])")})
    EXPECT_EQ(
        rewritten(body),
        R"({"network":"Regtest","rpc":{"url":"u","cookie_path":null,"timeout_secs":15,"mode":"OwnNode"},)"
        R"("next_external":0,"next_internal":0,"imported":[],"labels":{},"pending":[],"coinbase_cache":{},)"
        R"("sapling":null,"transparent":{"height":0,"utxos":[],"txs":{}}})");
}

TEST(WalletBody, NamesTheFirstFaultAndItsPlace) {
  // Several members are missing here. The network is named because it is the first one required;
  // the seed phrase stands before it but may be absent.
  EXPECT_THAT(read("{}"), FailsWith("wallet file is corrupt: missing field `network` at line 1 column 2"));
  // A seed phrase may be left out, yet null in its place is refused, unlike null for watch_only
  // above.
  const std::pair<const char*, const char*> cases[] = {
      {R"("seed_phrase":null)", "invalid type: null, expected a string"},
      {R"("sapling":null,"sapling":null)", "duplicate field `sapling`"},
      {R"("transparent":{"height":1,"utxos":[]})", "missing field `txs`"},
  };
  // The column number is left open, since it depends on the length of the text that body_with()
  // puts in front.
  for (const auto& [member, fault] : cases)
    EXPECT_THAT(read(body_with(member)), FailsWith(HasSubstr(std::string(fault) + " at line 1 column ")));
}

TEST(WalletBody, RefusesAScanHistoryWithANullCheckpoint) {
  // The tip may be null, a checkpoint may not: history holds its entries by pointer, and code that
  // follows one, as `*state.history.front()` does below, relies on there being something behind
  // it.
  EXPECT_THAT(read(body_with(R"("sapling":{"birthday":1,"next_diversifier":0,"tip":null,"history":[null]})")),
              FailsWith("wallet file is corrupt: a checkpoint of the scan is null"));
}

TEST(WalletBody, CannotHoldACookiePathThatIsNotUtf8) {
  // The byte FF occurs in no UTF-8 text, though a file name may contain it. Writing must fail,
  // because a replaced character would lead to another path when the file is read.
  EXPECT_THAT(serialize_wallet_data({.rpc = {.cookie_path = "/\xFF"}}),
              FailsWith("internal error: path contains invalid UTF-8 characters"));
}

// The field functions write name and value but not the braces, and nothing sorts them afterwards.
// The calls must therefore keep the order of the body, with begin_object and end_object around
// them.
TEST(Records, WrittenOneByOneTheyMakeTheBody) {
  const WalletData data = full_data();
  json::Writer writer(json::Layout::Compact);
  writer.begin_object();
  json::write_field<&WalletData::seed_phrase>(writer, data.seed_phrase);
  serialize_network_field(writer, data.network);
  serialize_rpc_field(writer, data.rpc);
  json::write_field<&WalletData::next_external>(writer, data.next_external);
  json::write_field<&WalletData::next_internal>(writer, data.next_internal);
  serialize_imported_field(writer, data.imported);
  serialize_labels_field(writer, data.labels);
  serialize_pending_field(writer, data.pending);
  serialize_coinbase_cache_field(writer, data.coinbase_cache);
  serialize_sapling_field(writer, data.sapling);
  serialize_transparent_field(writer, data.transparent);
  serialize_watch_only_field(writer, data.watch_only);
  serialize_exchange_field(writer, data.exchange);
  writer.end_object();
  EXPECT_EQ(must(std::move(writer).finish()).view(), FULL_BODY);
}

TEST(Records, ACheckpointAndTheTransactionsAreWrittenAsInTheBody) {
  const sapling::SaplingState state = full_scan_state();
  json::Writer writer(json::Layout::Compact);  // The value of `history`, and the member that follows it.
  writer.begin_array();
  serialize_scan_point(writer, *state.history.front());
  writer.end_array();
  serialize_txs_field(writer, state.txs);
  // The pieces must appear side by side in the full body, so this checks the comma between the
  // checkpoint list and `txs` as well as their contents.
  EXPECT_THAT(std::string(FULL_BODY), HasSubstr(std::string(must(std::move(writer).finish()).view())));
}

/// What `deserialize` makes of `text`, as the writer spells it; or the fault, without its position.
template <auto deserialize>
std::string outcome(std::string_view text) {
  json::Reader reader(text);
  const auto value = deserialize(reader);
  // The value is written out again so that defaults filled in by the reader become visible. The
  // description is used for faults because it lacks the position.
  return value ? std::string(must(json::write(*value)).view()) : value.error().description;
}

// A plain function pointer fits here because each outcome<...> has the same signature, whatever
// type its reader gives.
struct Case {
  std::string (*read)(std::string_view);
  const char* text;
  const char* expected;
};

TEST(Records, TheShortestFormsTakeTheirDefaults) {
  // Lists may stop early where the remaining members have defaults: the pending transaction gives
  // 9 of its 13 elements, and the last four are filled in. Empty optionals are not all written
  // alike: an imported key's label and a payment's memo become null, while a book entry's label
  // and a send's `rejected` are left out.
  const Case cases[] = {
      {outcome<deserialize_rpc_config>, R"({"mode":"Public","url":"u"})",
       R"({"url":"u","cookie_path":null,"timeout_secs":15,"mode":"Public"})"},
      {outcome<deserialize_imported_keys>, R"([{"secret_hex":"s","address":"a"}])",
       R"([{"secret_hex":"s","address":"a","label":null}])"},
      {outcome<deserialize_pending_txs>, R"([["p",[],"t",1,2,3,null,4,5]])",
       R"("created":5,"nullifiers":[],"shielded_change":0,"orchard_change":0,"raw_hex":""})"},
      {outcome<deserialize_sapling_state>, R"([1,2,null,null,[]])",
       R"("tip":null,"history":[],"txs":{},"note_blocks":{}})"},
      {outcome<deserialize_scan_point>, R"([3,"h","t",[]])", R"("orchard_tree":"","orchard_notes":[]})"},
      {outcome<deserialize_tx_info>, R"({"k":["x",null,null,false,[],[],0,0,[]]})",
       R"("sent_to":[],"orchard_actions":0,"orchard_value_balance":0})"},
      {outcome<deserialize_exchange_record>, R"({"addresses":[[1,"sapling","a",null,2,3]]})",
       R"({"index":1,"kind":"sapling","address":"a","created":2,"created_height":3}],"sends":{}})"},
      {outcome<deserialize_send_records>, R"({"k":["r","x",[["t",1]],false,2,3,4,""]})",
       R"("amount":1,"memo":null}],"fee":2,"expiry_height":3,"created":4,"raw_hex":""}})"},
  };
  // Some rows expect only the end of the text, where the defaults stand, so a part is enough.
  for (const auto& [read, text, written] : cases) EXPECT_THAT(read(text), HasSubstr(written));
}

TEST(Records, EachNamesItsFirstFault) {
  // The length reported is the place of the first element that is missing and has no default,
  // which may exceed the number given: `[1,2]` gives 3, because the third element has a default
  // and the fourth has none. Lists are stricter than objects: an imported key without its label is
  // accepted as an object above and refused as a list here. For a stored output `coinbase` is
  // looked for first, ahead of the wrong type of `txid`; unknown names may repeat, known ones may
  // not; and the list form is refused altogether.
  const Case cases[] = {
      {outcome<deserialize_network>, R"("mainnet")",
       "unknown variant `mainnet`, expected one of `Testnet`, `Regtest`, `Mainnet`"},
      {outcome<deserialize_node_mode>, R"("public")",
       "unknown variant `public`, expected one of `Public`, `OwnNode`, `Custom`"},
      {outcome<deserialize_book_entry_kind>, R"("orchard")",
       "unknown variant `orchard`, expected `sapling` or `unified`"},
      {outcome<deserialize_imported_keys>, R"([["s","a"]])",
       "invalid length 2, expected struct ImportedKey with 3 elements"},
      {outcome<deserialize_watch_only_data>, R"({"viewing_key":"k","encoding":"ufvk"})",
       "missing field `imported`"},
      {outcome<deserialize_pending_txs>, R"([["p",[],"t",1,2,3]])",
       "invalid length 6, expected struct PendingTx with 13 elements"},
      {outcome<deserialize_sapling_state>, "[1,2]",
       "invalid length 3, expected struct SaplingState with 7 elements"},
      {outcome<deserialize_sapling_state>, R"({"birthday":1,"next_diversifier":2})",
       "missing field `history`"},
      {outcome<deserialize_note_recs>, R"([["",0,0,0,true,"","","","",""]])",
       "invalid length 10, expected struct NoteRec with 12 elements"},
      {outcome<deserialize_orchard_note_recs>, R"([["",0,0,0,true,"","","","","",""]])",
       "invalid length 11, expected struct OrchardNoteRec with 13 elements"},
      {outcome<deserialize_transparent_state>, "[1,[[]]]",
       "invalid type: sequence, expected struct StoredUtxo"},
      {outcome<deserialize_stored_utxos>, R"([{"txid":1}])", "missing field `coinbase`"},
      {outcome<deserialize_stored_utxos>, R"([{"txid":"a","txid":"a","coinbase":true}])",
       "duplicate field `txid`"},
      {outcome<deserialize_stored_utxos>, R"([{"other":1,"other":1,"coinbase":true}])",
       "missing field `address`"},
      {outcome<deserialize_exchange_record>, "null", "invalid type: null, expected struct ExchangeData"},
      {outcome<deserialize_book_entries>, R"([[1,"sapling","a"]])",
       "invalid length 4, expected struct BookEntry with 6 elements"},
      {outcome<deserialize_payments>, R"([["t"]])",
       "invalid length 1, expected struct Payment with 3 elements"},
  };
  // The whole fault must match, so a change of wording or of the order of checks shows up here.
  for (const auto& [read, text, fault] : cases) EXPECT_EQ(read(text), fault) << text;
}

}  // namespace
}  // namespace brimlet::wallet
