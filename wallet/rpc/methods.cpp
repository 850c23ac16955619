// The questions that the wallet asks a node, each with a check of the answer's shape.
#include <fmt/core.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <unordered_set>
#include <utility>

#include "wallet/rpc/client.h"

namespace brimlet::rpc {
namespace {

// `list_for` splits longer lists: 450 addresses go out as calls of 200, 200 and 50.
constexpr std::size_t MAX_ADDRESSES_IN_CALL = 200;

using Addresses = std::span<const std::string>;
/// What is wrong with the shape of an answer.
using Shape = platform::Result<void, std::string>;

std::string invalid_type(const Json& value, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", value.type_name(), expected);
}

// The overloads of `read` check the value's kind and fill the target, which picks the overload by
// its type. After a failure the target may be partly filled, so callers must drop it.
Shape read(const Json& value, std::string& text) {
  text = TRY_OR(as_text(value), invalid_type(value, "a string"));
  return {};
}

template <std::unsigned_integral Number>
Shape read(const Json& value, Number& number) {
  // The range is checked first because `get<Number>` would wrap silently: 4294967296 would become
  // 0 in 32 bits. Negative numbers and fractions such as 1.0 are not stored as unsigned, so they
  // fail too.
  if (!value.is_number_unsigned() || !std::in_range<Number>(value.get<std::uint64_t>()))
    return fail(fmt::format("invalid value, expected u{}", 8 * sizeof(Number)));
  number = value.get<Number>();
  return {};
}

/// A coin is an object, or an array of its members in their order.
Shape read(const Json& value, NodeUtxo& coin) {
  constexpr std::size_t MEMBERS = 6;
  if (!value.is_structured()) return fail(invalid_type(value, "struct NodeUtxo"));
  // The exact length keeps `value[position++]` below within the array, as indexing a constant
  // array past its end is undefined.
  if (value.is_array() && value.size() != MEMBERS)
    return fail(
        fmt::format("invalid length {}, expected struct NodeUtxo with {} elements", value.size(), MEMBERS));

  std::size_t position = 0;
  const auto read_member = [&](std::string_view name, auto& target) -> Shape {
    // `member` answers null for a missing name, which would otherwise be reported as a wrong type.
    if (value.is_object() && !value.contains(name)) return fail(fmt::format("missing field `{}`", name));
    const Json& given = value.is_array() ? value[position++] : member(value, name);
    if (given.is_discarded()) return fail(fmt::format("duplicate field `{}`", name));
    return read(given, target).map_error([&](const auto& why) { return fmt::format("`{}`: {}", name, why); });
  };
  // For an array the order of these calls is the order of its items, since each call moves
  // `position` on by one. An object is read by name, and there the order only decides which
  // failure is reported first.
  TRY(read_member("address", coin.address));
  TRY(read_member("txid", coin.txid));
  TRY(read_member("outputIndex", coin.output_index));
  TRY(read_member("script", coin.script));
  TRY(read_member("satoshis", coin.satoshis));
  return read_member("height", coin.height);
}

template <class Item>
Shape read(const Json& value, std::vector<Item>& list) {
  if (!value.is_array()) return fail(invalid_type(value, "a sequence"));
  // Items are appended, never replaced, which lets `list_for` gather several answers in one list.
  for (const Json& item : value) TRY(read(item, list.emplace_back()));
  return {};
}

/// Makes a call whose answer is a list, and appends the items to `list`.
template <class Item>
Result<void> call_for_list(const Rpc& rpc, const Call& call, std::vector<Item>& list) {
  const Json answer = TRY(rpc.call(call.first, call.second));
  // The method's name goes in front of the reason, as in "getrawmempool: invalid type: number,
  // expected a string".
  return read(answer, list).map_error([&](const std::string& why) -> WalletError {
    return error::Internal{fmt::format("{}: {}", call.first, why)};
  });
}

/// Asks about `addresses` in as many calls as it takes, and joins the lists.
template <class Item, class MakeCall>
Result<std::vector<Item>> list_for(const Rpc& rpc, Addresses addresses, MakeCall make_call) {
  std::vector<Item> list;
  // Without addresses no call is made and the list is empty. One failed call fails the whole, and
  // the items gathered so far are dropped.
  while (!addresses.empty()) {
    const Addresses chunk = addresses.first(std::min(addresses.size(), MAX_ADDRESSES_IN_CALL));
    TRY(call_for_list(rpc, make_call(chunk), list));
    addresses = addresses.subspan(chunk.size());
  }
  return list;
}

Json address_params(Addresses addresses) { return Json::array_t(addresses.begin(), addresses.end()); }

}  // namespace

Result<std::uint32_t> tip_height(const Json& chain_info) {
  return TRY_OR(as_u32(member(chain_info, "blocks")), error::Internal{"getblockchaininfo without blocks"});
}

Call address_txids_call(Addresses addresses, std::uint32_t start, std::uint32_t end) {
  // The pairs become an object, which is then the single parameter in the array. The call owns
  // copies of the addresses and its name is a literal, so it may outlive the span it was made
  // from.
  const Json query = {{"addresses", address_params(addresses)}, {"end", end}, {"start", start}};
  return {"getaddresstxids", Json::array({query})};
}

Result<std::string> Rpc::block_hash(std::uint32_t height) const {
  const Json hash = TRY(call("getblockhash", Json::array({height})));
  // `as_text` gives a view into `hash`, so the text is copied before `hash` goes away.
  return std::string(TRY_OR(as_text(hash), error::Internal{"bad getblockhash"}));
}

Result<std::uint32_t> Rpc::block_count() const {
  return call("getblockchaininfo", Json::array()).and_then(tip_height);
}

Result<std::vector<std::string>> Rpc::raw_mempool() const {
  std::vector<std::string> txids;
  TRY(call_for_list(*this, {"getrawmempool", Json::array()}, txids));
  return txids;
}

Result<std::vector<std::string>> Rpc::address_txids(Addresses addresses, std::uint32_t start,
                                                    std::uint32_t end) const {
  const auto make_call = [&](Addresses chunk) { return address_txids_call(chunk, start, end); };
  const std::vector<std::string> listed = TRY(list_for<std::string>(*this, addresses, make_call));

  std::vector<std::string> txids;
  // A transaction that touches addresses of two chunks is listed by both calls, so the joined list
  // is cleared of repeats here, keeping the first of each. The views point into `listed`, which
  // must stay unchanged while `seen` is in use.
  std::unordered_set<std::string_view> seen;
  for (const std::string& txid : listed)
    if (seen.insert(txid).second) txids.push_back(txid);
  return txids;
}

Result<std::vector<NodeUtxo>> Rpc::address_utxos(Addresses addresses) const {
  return list_for<NodeUtxo>(*this, addresses, [](Addresses chunk) {
    const Json query = {{"addresses", address_params(chunk)}};
    return Call("getaddressutxos", Json::array({query}));
  });
}

Result<std::string> Rpc::send_raw_transaction(std::string_view raw_hex,
                                              std::string_view expected_txid) const {
  const auto txid = call_once("sendrawtransaction", Json::array({raw_hex}));
  if (txid) return std::string(TRY_OR(as_text(*txid), error::Internal{"bad sendrawtransaction"}));

  const auto* refusal = txid.error().as<error::Rpc>();
  // The node's refusal is recognised by its wording alone. A transaction that is already in the
  // mempool counts as sent, so sending it a second time succeeds; any other failure is passed on
  // as it came.
  if (refusal != nullptr && refusal->message.find("already exists in mempool") != std::string::npos)
    return std::string(expected_txid);
  return fail(txid.error());
}

}  // namespace brimlet::rpc
