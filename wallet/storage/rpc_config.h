// How a wallet reaches its node. It stands below the node client because the wallet file stores it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "wallet/error.h"
#include "wallet/folders.h"

namespace brimlet::rpc {

enum class NodeMode : std::uint8_t {
  Public,   ///< The node built into the program.
  OwnNode,  ///< The user's node on this computer, with its cookie as the login.
  Custom,   ///< A URL that the user typed.
};

inline constexpr std::uint64_t OWN_NODE_TIMEOUT_SECS = 15;
inline constexpr std::uint64_t REMOTE_NODE_TIMEOUT_SECS = 30;

struct RpcConfig {
  std::string url;
  std::optional<Path> cookie_path;                     ///< Used in mode OwnNode only.
  std::uint64_t timeout_secs = OWN_NODE_TIMEOUT_SECS;  ///< For one HTTP exchange.
  NodeMode mode = NodeMode::OwnNode;

  /// The user's own node at the network's usual port.
  static RpcConfig default_for(Network network);
  /// The node at a typed URL, cleaned by `tidy_url` and validated.
  static Result<RpcConfig> custom(std::string_view typed_url);

  /// Refuses credentials and queries in the URL, an own node elsewhere than on this computer, and plain HTTP
  /// to any other computer.
  Result<void> validate() const;
  /// The error that refuses this URL.
  WalletError url_error() const;
  /// The node's name in messages, such as "your node at http://127.0.0.1:8732".
  std::string describe() const;

  /// Cookie paths are compared as paths, not as texts.
  bool operator==(const RpcConfig& other) const;
};

/// The URL of a node on this computer.
std::string own_node_url(std::uint16_t port);
/// Without white space around it and without slashes at its end.
std::string tidy_url(std::string_view url);

}  // namespace brimlet::rpc
