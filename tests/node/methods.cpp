/*
 * Answers the RPC methods of the test node from the state of one Chain. answer_call finds the
 * method by name in a table, and the method returns finished JSON text or an error with a code.
 * Parameters are read by position without a check of their shape: a missing or mistyped one makes
 * the JSON library throw, and answer_call turns that into an error answer. sendrawtransaction
 * leaves the verdict to accept, which may add to the mempool.
 */
#include "tests/node/methods.h"

#include <fmt/core.h>

#include <nlohmann/json.hpp>

#include "platform/codec/hex.h"
#include "tests/node/judge.h"
#include "wallet/keys/transparent.h"

namespace test::node {
namespace {

using nlohmann::json;
using platform::to_hex;
using platform::to_reversed_hex;

constexpr int NOT_FOUND = -5;
constexpr int OUT_OF_RANGE = -8;
// Given for text that is not hex; hex that is no transaction is refused by accept and gets
// REJECTED.
constexpr int MALFORMED = -22;
constexpr int REJECTED = -26;
constexpr int UNKNOWN_METHOD = -32601;
constexpr int INVALID_PARAMS = -32602;

template <class T>
using Result = platform::Result<T, fault::RpcError>;

auto refuse(int code, std::string message) {
  return platform::fail(fault::RpcError{code, std::move(message)});
}

/// Hex needs no escaping, and a block is too long to be searched for any.
std::string quoted(const std::string& hex) { return '"' + hex + '"'; }

// Padded to eight digits, so that an id such as 02544c42 keeps its leading zero.
std::string branch_text(std::uint32_t id) { return fmt::format("{:08x}", id); }

Result<std::uint32_t> checked_height(const Chain& chain, std::uint64_t height) {
  // Compared in 64 bits before the cast, which would turn 4294967297 into height 1.
  if (height > chain.height()) return refuse(OUT_OF_RANGE, "Block height out of range");
  return static_cast<std::uint32_t>(height);
}

/// The methods that also take a hash want a height as a text.
Result<std::uint32_t> height_from_text(const Chain& chain, const json& text) {
  // A JSON number throws in get, and text that does not begin with a number throws in stoull;
  // answer_call reports both as invalid parameters.
  return checked_height(chain, std::stoull(text.get<std::string>()));
}

/// By their scripts.
Result<std::map<Bytes, std::string>> addresses_of(const Chain& chain, const json& query) {
  // Keyed by script because the chain is searched by script, and address_utxos needs the way back
  // to the address. An address given twice is kept once, and a single invalid one fails the whole
  // call.
  std::map<Bytes, std::string> addresses;
  for (const auto& address : query.at("addresses").get<std::vector<std::string>>()) {
    Bytes script =
        TRY_OR(script_of(chain, address), fault::RpcError{NOT_FOUND, "invalid address " + address});
    addresses.emplace(std::move(script), address);
  }
  return addresses;
}

std::set<Bytes> scripts_of(const std::map<Bytes, std::string>& addresses) {
  std::set<Bytes> scripts;
  for (const auto& [script, address] : addresses) scripts.insert(script);
  return scripts;
}

Answer blockchain_info(Chain& chain, const json& /*params*/) {
  json upgrades = json::object();
  const auto list = [&](std::uint32_t branch_id, std::optional<std::uint32_t> height) {
    // An upgrade that is not scheduled is left out of the list.
    if (!height) return;
    // With an upgrade at 200 and the tip at 199 the status is still pending, although nextblock
    // below names the new branch already.
    upgrades[branch_text(branch_id)] = {{"activationheight", *height},
                                        {"status", *height <= chain.height() ? "active" : "pending"}};
  };
  list(FIRST_BRANCH, 1);
  list(NU1_BRANCH, chain.schedule.nu1);
  list(NU2_BRANCH, chain.schedule.nu2);

  // Regtest and Testnet both answer "test".
  return json{{"chain", chain.network == brimlet::Network::Mainnet ? "main" : "test"},
              {"blocks", chain.height()},
              {"bestblockhash", to_reversed_hex(chain.block(chain.height()).hash)},
              {"verificationprogress", 1.0},
              {"upgrades", upgrades},
              {"consensus",
               {{"chaintip", branch_text(chain.schedule.branch_at(chain.height()))},
                {"nextblock", branch_text(chain.schedule.branch_at(chain.height() + 1))}}}}
      .dump();
}

Answer block_hash(Chain& chain, const json& params) {
  const std::uint32_t height = TRY(checked_height(chain, params.at(0)));
  return quoted(to_reversed_hex(chain.block(height).hash));
}

Answer block(Chain& chain, const json& params) {
  const std::uint32_t height = TRY(height_from_text(chain, params.at(0)));
  if (params.at(1) != 0) return refuse(INVALID_PARAMS, "only verbosity 0 is served");
  return quoted(to_hex(chain.block(height).raw));
}

template <class Pool>
json commitments(const Chain& chain, std::uint32_t height) {
  zcash::CommitmentTree<Pool> tree = chain.pool<Pool>().tree_at(height);
  // Without a left leaf the tree holds no commitments, and the object stays empty, with neither
  // root nor state.
  if (!tree.left) return {{"commitments", json::object()}};
  tree.parents.resize(zcash::TREE_DEPTH - 1);  // As real nodes write it.
  // The pools differ in byte order: the Sapling root is written reversed and the Orchard root as
  // it is.
  const std::string root = zcash::IS_SAPLING<Pool> ? to_reversed_hex(tree.root()) : to_hex(tree.root());
  return {{"commitments", {{"finalRoot", root}, {"finalState", to_hex(tree.serialize())}}}};
}

Answer tree_state(Chain& chain, const json& params) {
  const std::uint32_t height = TRY(height_from_text(chain, params.at(0)));
  return json{{"height", height},
              {"hash", to_reversed_hex(chain.block(height).hash)},
              {"sapling", commitments<zcash::Sapling>(chain, height)},
              {"orchard", commitments<zcash::Orchard>(chain, height)}}
      .dump();
}

Answer address_txids(Chain& chain, const json& params) {
  const json& query = params.at(0);
  const auto addresses = TRY(addresses_of(chain, query));
  json ids = json::array();
  for (const zcash::TxId& id : chain.history_of(scripts_of(addresses), query.at("start"), query.at("end")))
    ids.push_back(id.fmt());
  return ids.dump();
}

Answer address_utxos(Chain& chain, const json& params) {
  const auto addresses = TRY(addresses_of(chain, params.at(0)));
  json utxos = json::array();
  for (const zcash::OutPoint& outpoint : chain.coins_of(scripts_of(addresses))) {
    // coins_of must name only outpoints that unspent still knows, with scripts that were asked
    // for, since neither lookup here expects a miss.
    const Coin& coin = *chain.unspent(outpoint);
    utxos.push_back({{"address", addresses.at(coin.output.script)},
                     {"txid", outpoint.txid.fmt()},
                     {"outputIndex", outpoint.index},
                     {"script", to_hex(coin.output.script)},
                     {"satoshis", coin.output.value},
                     {"height", coin.height}});
  }
  return utxos.dump();
}

Answer raw_transaction(Chain& chain, const json& params) {
  const auto id = zcash::TxId::parse(params.at(0).get<std::string>());
  // A text that is no id gets the same answer as an id that is not known.
  const auto found = id ? chain.find(*id) : std::nullopt;
  if (!found) return refuse(NOT_FOUND, "No such mempool or main chain transaction");
  if (params.at(1) == 0) return quoted(to_hex(found->raw));

  json verbose = {{"txid", id->fmt()}, {"hex", to_hex(found->raw)}};
  // A transaction that still waits in the mempool has no height, and so gets neither field.
  if (found->height) {
    verbose["height"] = *found->height;
    verbose["blocktime"] = chain.block(*found->height).time;
  }
  return verbose.dump();
}

Answer raw_mempool(Chain& chain, const json& /*params*/) {
  json ids = json::array();
  for (const Entry& entry : chain.mempool) ids.push_back(entry.tx.id.fmt());
  return ids.dump();
}

Answer send_raw_transaction(Chain& chain, const json& params) {
  const auto raw = platform::from_hex(params.at(0).get<std::string>());
  if (!raw) return refuse(MALFORMED, "the transaction is not hex");
  const auto id = accept(chain, *raw);
  // The judge's reason goes to the caller word for word.
  if (!id) return refuse(REJECTED, id.error().message);
  return quoted(id->fmt());
}

Answer peer_info(Chain& chain, const json& /*params*/) {
  // The parentheses matter: json(count, value) makes an array of that many equal objects, so 3
  // peers give three, while braces would make a list of the two values.
  return json(chain.peers, json{{"connection_state", "connected"}}).dump();
}

Answer health(Chain& chain, const json& /*params*/) {
  return json{{"height", chain.height()},
              {"peers", chain.peers},
              {"synced", true},
              {"peer_best_height", chain.height()}}
      .dump();
}

}  // namespace

Answer answer_call(Chain& chain, const std::string& method, const json& params) {
  static const std::map<std::string, Answer (*)(Chain&, const json&)> METHODS = {
      {"/health", health},
      {"getaddresstxids", address_txids},
      {"getaddressutxos", address_utxos},
      {"getblock", block},
      {"getblockchaininfo", blockchain_info},
      {"getblockhash", block_hash},
      {"getpeerinfo", peer_info},
      {"getrawmempool", raw_mempool},
      {"getrawtransaction", raw_transaction},
      {"sendrawtransaction", send_raw_transaction},
      {"z_gettreestate", tree_state}};

  const auto known = METHODS.find(method);
  if (known == METHODS.end()) return refuse(UNKNOWN_METHOD, "Method not found");
  try {
    return known->second(chain, params);
  } catch (const json::exception& wrong_shape) {
    return refuse(INVALID_PARAMS, wrong_shape.what());
  } catch (const std::invalid_argument&) {
    return refuse(INVALID_PARAMS, "the height is not a number");
  }
}

std::optional<Bytes> script_of(const Chain& chain, const std::string& address) {
  // An address that does not parse for this chain's network gives nothing, which addresses_of
  // turns into NOT_FOUND.
  const auto destination = brimlet::keys::parse_destination(chain.network, address);
  return destination ? std::optional(destination->script()) : std::nullopt;
}

}  // namespace test::node
