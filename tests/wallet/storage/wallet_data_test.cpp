#include "wallet/storage/wallet_data.h"

#include <gmock/gmock.h>

#include "tests/support/results.h"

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
          .history = {{.height = 21}},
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

std::string rewritten(std::string_view body) {
  return std::string(must(serialize_wallet_data(must(read(body)))).view());
}

/// The least body there is, and `member`.
std::string body_with(std::string_view member) {
  return R"({"network":"Regtest","rpc":{"url":"u"},"next_external":0,"next_internal":0,)" +
         std::string(member) + "}";
}

TEST(WalletBody, IsWrittenAndReadByteForByte) {
  EXPECT_EQ(must(serialize_wallet_data(full_data())).view(), FULL_BODY);
  EXPECT_EQ(must(read(FULL_BODY)), full_data());
}

TEST(WalletBody, FillsInDefaultsAndLeavesOutWhatIsEmpty) {
  for (const std::string& body :
       {body_with(R"("unknown":[{}])"), body_with(R"("watch_only":null,"exchange":[])"),
        std::string(R"(["",{"Regtest":null},["u",null],0,0])")})
    EXPECT_EQ(
        rewritten(body),
        R"({"network":"Regtest","rpc":{"url":"u","cookie_path":null,"timeout_secs":15,"mode":"OwnNode"},)"
        R"("next_external":0,"next_internal":0,"imported":[],"labels":{},"pending":[],"coinbase_cache":{},)"
        R"("sapling":null,"transparent":{"height":0,"utxos":[],"txs":{}}})");
}

TEST(WalletBody, ReadsTheShortestFormOfEachRecord) {
  const std::pair<const char*, const char*> cases[] = {
      {R"("imported":[{"secret_hex":"s","address":"a"}])",
       R"({"secret_hex":"s","address":"a","label":null})"},
      {R"("pending":[["p",[],"t",1,2,3,null,4,5]])",
       R"("created":5,"nullifiers":[],"shielded_change":0,"orchard_change":0,"raw_hex":""})"},
      {R"("sapling":[1,2,null,[3,"h","t",[]],[]])",
       R"("orchard_tree":"","orchard_notes":[]},"history":[],"txs":{},"note_blocks":{}})"},
      {R"("transparent":[1,[],{"k":["x",null,null,false,[],[],0,0,[]]}])",
       R"("sent_to":[],"orchard_actions":0,"orchard_value_balance":0})"},
      {R"("exchange":{"addresses":[[1,"sapling","a",null,2,3]]})",
       R"({"index":1,"kind":"sapling","address":"a","created":2,"created_height":3}],"sends":{}})"},
      {R"("exchange":{"sends":{"k":["r","x",[["t",1]],false,2,3,4,""]}})",
       R"("amount":1,"memo":null}],"fee":2,"expiry_height":3,"created":4,"raw_hex":""}})"},
  };
  for (const auto& [member, written] : cases) EXPECT_THAT(rewritten(body_with(member)), HasSubstr(written));
}

TEST(WalletBody, NamesTheFirstFault) {
  EXPECT_THAT(read("{}"), FailsWith("wallet file is corrupt: missing field `network` at line 1 column 2"));
  const std::pair<const char*, const char*> cases[] = {
      {R"("seed_phrase":null)", "invalid type: null, expected a string"},
      {R"("exchange":null)", "invalid type: null, expected struct ExchangeData"},
      {R"("imported":[["s","a"]])", "invalid length 2, expected struct ImportedKey with 3 elements"},
      {R"("pending":[["p",[],"t",1,2,3]])", "invalid length 6, expected struct PendingTx with 13 elements"},
      {R"("sapling":[1,2])", "invalid length 3, expected struct SaplingState with 7 elements"},
      {R"("sapling":{"birthday":1,"next_diversifier":2})", "missing field `history`"},
      {R"("transparent":{"height":1,"utxos":[]})", "missing field `txs`"},
      {R"("exchange":[[[1,"sapling","a"]]])", "invalid length 4, expected struct BookEntry with 6 elements"},
      {R"("exchange":[[[1,"orchard"]]])", "unknown variant `orchard`, expected `sapling` or `unified`"},
      {R"("transparent":[1,[[]]])", "invalid type: sequence, expected struct StoredUtxo"},
      {R"("transparent":[1,[{"txid":1}]])", "missing field `coinbase`"},
      {R"("transparent":[1,[{"txid":"a","txid":"a","coinbase":true}]])", "duplicate field `txid`"},
      {R"("transparent":[1,[{"other":1,"other":1,"coinbase":true}]])", "missing field `address`"},
  };
  for (const auto& [member, fault] : cases)
    EXPECT_THAT(read(body_with(member)), FailsWith(HasSubstr(std::string(fault) + " at line 1 column ")));
}

TEST(WalletBody, CannotHoldACookiePathThatIsNotUtf8) {
  EXPECT_THAT(serialize_wallet_data({.rpc = {.cookie_path = "/\xFF"}}),
              FailsWith("internal error: path contains invalid UTF-8 characters"));
}

}  // namespace
}  // namespace brimlet::wallet
