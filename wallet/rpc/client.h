// The wallet's only way to talk to a node: JSON-RPC 2.0 over HTTP.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "wallet/rpc/plain_replies.h"
#include "wallet/rpc/reply.h"
#include "wallet/storage/node_utxo.h"
#include "wallet/storage/rpc_config.h"

namespace brimlet::rpc {

/// What a node's health endpoint reports.
struct NodeHealth {
  std::optional<std::uint32_t> height;
  std::optional<std::uint32_t> peers;
  std::optional<bool> synced;
  std::optional<std::uint32_t> network_height;

  friend bool operator==(const NodeHealth&, const NodeHealth&) = default;
};

/// `Rpc::batch` sends at most so many in one request.
constexpr std::size_t MAX_BATCH_CALLS = 50;

/// A method's name and its parameters.
using Call = std::pair<std::string_view, Json>;

/// The client of one node, for one operation or one sync pass. May be used by several threads at once.
class Rpc {
 public:
  /// Fails when the settings are not valid. Once `stop` is requested, the call under way and every later one
  /// fail at once.
  static Result<Rpc> create(RpcConfig config, platform::Clock& clock, std::stop_token stop = {});

  /// The same client, for calls that `stop` ends in place of its own token.
  Rpc stopped_by(std::stop_token stop) const { return {shared_, std::move(stop)}; }

  const RpcConfig& config() const;
  platform::Clock& clock() const;
  const std::stop_token& stop_token() const { return stop_; }

  /// For a method that only reads, and so may be sent again after any passing failure.
  Result<Json> call(std::string_view method, Json params) const;
  /// Sent again only when the node has said that it did not act on it.
  Result<Json> call_once(std::string_view method, Json params) const;
  /// One result for each call, in their order; fails as a whole when a batch did not reach the node. With
  /// `HexResults::AsBytes`, results that are hex may come decoded, as binary values.
  Result<std::vector<Result<Json>>> batch(const std::vector<Call>& calls,
                                          HexResults hex = HexResults::AsTexts) const;

  /// Nothing when the node has no health endpoint.
  Result<std::optional<NodeHealth>> health() const;

  Result<std::string> block_hash(std::uint32_t height) const;
  /// The height of the node's tip.
  Result<std::uint32_t> block_count() const;
  Result<std::vector<std::string>> raw_mempool() const;
  /// The transactions of these addresses in the blocks `start` to `end`, each once.
  Result<std::vector<std::string>> address_txids(std::span<const std::string> addresses, std::uint32_t start,
                                                 std::uint32_t end) const;
  Result<std::vector<NodeUtxo>> address_utxos(std::span<const std::string> addresses) const;
  /// The id that the node gives the transaction; `expected_txid` when its mempool holds it already.
  Result<std::string> send_raw_transaction(std::string_view raw_hex, std::string_view expected_txid) const;

 private:
  struct Shared;

  Rpc(std::shared_ptr<Shared> shared, std::stop_token stop)
      : shared_(std::move(shared)), stop_(std::move(stop)) {}

  Json request_body(std::string_view method, Json params) const;
  /// No results when the node mishandles the batch.
  Result<std::vector<Result<Json>>> send_together(std::span<const Call> calls, HexResults hex) const;

  std::shared_ptr<Shared> shared_;
  std::stop_token stop_;
};

/// The call behind `Rpc::address_txids`, for a batch.
Call address_txids_call(std::span<const std::string> addresses, std::uint32_t start, std::uint32_t end);

/// The height of the tip in an answer to "getblockchaininfo".
Result<std::uint32_t> tip_height(const Json& chain_info);

}  // namespace brimlet::rpc
