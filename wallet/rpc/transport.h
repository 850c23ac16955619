#pragma once

#include <optional>
#include <stop_token>

#include "platform/clock.h"
#include "platform/http.h"
#include "wallet/rpc/cookie_login.h"
#include "wallet/rpc/plain_replies.h"
#include "wallet/rpc/reply.h"

namespace brimlet::rpc {

enum class Repeat {
  Freely,
  WhenBusy,  ///< The node must not act on the request twice.
};

/// The HTTP side of a node: the login, what each status means, and trying again.
class Transport {
 public:
  /// `config` must be valid.
  Transport(RpcConfig config, platform::Clock& clock);

  const RpcConfig& config() const { return config_; }
  platform::Clock& clock() const { return clock_; }

  /// The node's reply to a request or a batch.
  Result<Json> exchange(const Json& request, Repeat repeat, const std::stop_token& stop,
                        HexResults hex = HexResults::AsTexts);

  /// The body of the health endpoint; nothing when there is no such endpoint.
  Result<std::optional<Json>> fetch_health(const std::stop_token& stop) const;

 private:
  RpcConfig config_;
  platform::Clock& clock_;
  platform::http::Client http_;
  platform::http::Client http_once_;  ///< Keeps no connection, and so never sends a request twice.
  CookieLogin login_;
};

}  // namespace brimlet::rpc
