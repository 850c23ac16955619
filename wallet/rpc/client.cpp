/*
 * Sends JSON-RPC calls to a node, singly or in batches, and decodes each reply into a result of
 * its own. The shared object holds the transport, the id counter and the memory of whether batches
 * work, and the const methods change it through a shared pointer. A batch that the node mishandles
 * is repeated as single calls, and later batches then go out singly as well.
 */
#include "wallet/rpc/client.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <nlohmann/json.hpp>

#include "wallet/rpc/transport.h"

namespace brimlet::rpc {
namespace {

/// A failure that single calls would meet as well.
bool ends_batch(const WalletError& failure) {
  return failure.is<error::NodeUnreachable>() || failure.is<error::NodeBusy>() ||
         failure.is<error::CookieUnreadable>();
}

/// A node may answer a batch in any order.
std::vector<Result<Json>> match_by_id(const Json& requests, Json replies) {
  // Points into the replies, which this function owns. A reply without an unsigned id is skipped,
  // and of two with the same id the later one wins.
  std::map<std::uint64_t, Json*> by_id;
  for (Json& reply : replies)
    if (const Json& id = member(reply, "id"); id.is_number_unsigned())
      by_id[id.get<std::uint64_t>()] = &reply;

  std::vector<Result<Json>> results;
  for (const Json& request : requests) {
    const auto reply = by_id.find(member(request, "id").get<std::uint64_t>());
    if (reply == by_id.end()) {
      results.emplace_back(fail(error::Internal{"batch answer without a matching id"}));
    } else {
      // Each reply is moved out at most once, since the counter gave every request its own id.
      results.push_back(decode_rpc_reply(std::move(*reply->second)));
    }
  }
  return results;
}

/// Nodes differ in what they call each figure.
std::optional<std::uint32_t> first_count(const Json& report, std::initializer_list<std::string_view> names) {
  // A name whose value is no 32-bit count is passed over like a missing one, and the next is
  // tried.
  for (const std::string_view name : names)
    if (const auto count = as_u32(member(report, name))) return count;
  return std::nullopt;
}

}  // namespace

struct Rpc::Shared {
  Shared(RpcConfig config, platform::Clock& clock) : transport(std::move(config), clock) {}

  Transport transport;
  std::atomic<std::uint64_t> next_id = 1;
  /// Cleared for good by the first batch that the node mishandles.
  std::atomic<bool> batches_work = true;
};

Result<Rpc> Rpc::create(RpcConfig config, platform::Clock& clock, std::stop_token stop) {
  TRY(config.validate());
  return Rpc(std::make_shared<Shared>(std::move(config), clock), std::move(stop));
}

const RpcConfig& Rpc::config() const { return shared_->transport.config(); }

platform::Clock& Rpc::clock() const { return shared_->transport.clock(); }

Json Rpc::request_body(std::string_view method, Json params) const {
  return {{"id", shared_->next_id++}, {"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

Result<Json> Rpc::call(std::string_view method, Json params) const {
  const Json request = request_body(method, std::move(params));
  return shared_->transport.exchange(request, Repeat::Freely, stop_).and_then(decode_rpc_reply);
}

Result<Json> Rpc::call_once(std::string_view method, Json params) const {
  const Json request = request_body(method, std::move(params));
  return shared_->transport.exchange(request, Repeat::WhenBusy, stop_).and_then(decode_rpc_reply);
}

Result<std::vector<Result<Json>>> Rpc::batch(const std::vector<Call>& calls, HexResults hex) const {
  std::vector<Result<Json>> results;
  results.reserve(calls.size());
  // An empty answer adds nothing to the results, so the next round takes the same calls again, now
  // singly. A call may thus reach the node twice, and a method that must not run twice does not
  // belong here.
  while (results.size() < calls.size()) {
    const std::size_t left = calls.size() - results.size();
    const auto chunk = std::span(calls).subspan(results.size(), std::min(left, MAX_BATCH_CALLS));
    if (left > 1 && shared_->batches_work) {
      // A failure here ends the whole batch and drops the results so far. The failure of a single
      // call is stored in its place among the others instead.
      auto answered = TRY(send_together(chunk, hex));
      if (answered.empty()) shared_->batches_work = false;
      std::ranges::move(answered, std::back_inserter(results));
    } else {
      for (const auto& [method, params] : chunk) results.push_back(call(method, params));
    }
  }
  return results;
}

Result<std::vector<Result<Json>>> Rpc::send_together(std::span<const Call> calls, HexResults hex) const {
  Json requests = Json::array();
  for (const auto& [method, params] : calls) requests.push_back(request_body(method, params));

  auto replies = shared_->transport.exchange(requests, Repeat::Freely, stop_, hex);
  if (!replies && ends_batch(replies.error())) return fail(replies.error());
  // The type is tested before the size because a node may answer a batch with one error object. An
  // empty vector is a clear signal to the caller, which passes at least one call.
  if (!replies || !replies->is_array() || replies->size() != calls.size()) return {};
  return match_by_id(requests, std::move(*replies));
}

Result<std::optional<NodeHealth>> Rpc::health() const {
  const std::optional<Json> report = TRY(shared_->transport.fetch_health(stop_));
  if (!report) return std::nullopt;
  // Anything but a boolean counts as unknown, not as false.
  const Json& synced = member(*report, "synced");
  return NodeHealth{.height = first_count(*report, {"height", "blocks", "node_height"}),
                    .peers = first_count(*report, {"peers", "peer_count", "connections"}),
                    .synced = synced.is_boolean() ? std::optional(synced.get<bool>()) : std::nullopt,
                    .network_height = first_count(*report, {"peer_best_height", "network_height"})};
}

}  // namespace brimlet::rpc
