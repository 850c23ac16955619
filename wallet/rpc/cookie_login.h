#pragma once

#include <mutex>

#include "wallet/storage/rpc_config.h"

namespace brimlet::rpc {

/// The login to the user's own node, from the cookie file that the node writes each time it starts.
class CookieLogin {
 public:
  explicit CookieLogin(const RpcConfig& config);

  /// The value of the authorization header; empty for a node that takes no login. The file is read the first
  /// time, and again when `reread` is set.
  Result<SecretString> header(bool reread);

 private:
  std::optional<Path> cookie_path_;
  std::mutex mutex_;
  SecretString header_;
};

}  // namespace brimlet::rpc
