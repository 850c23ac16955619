/*
 * Builds, checks and names the settings for reaching a node. A typed URL is tidied before it is
 * validated, and the mode decides both which URLs pass and which error refuses them.
 */
#include "wallet/storage/rpc_config.h"

#include <fmt/core.h>

#include "platform/text.h"
#include "platform/url.h"

namespace brimlet::rpc {
namespace {

constexpr std::uint16_t MAINNET_PORT = 8732;
constexpr std::uint16_t TEST_NETWORKS_PORT = 18732;

bool may_connect(const platform::Url& url, NodeMode mode) {
  if (url.has_credentials || url.has_query) return false;
  if (url.is_loopback) return url.scheme == "http" || url.scheme == "https";
  return mode != NodeMode::OwnNode && url.scheme == "https";
}

}  // namespace

std::string own_node_url(std::uint16_t port) { return fmt::format("http://127.0.0.1:{}", port); }

std::string tidy_url(std::string_view url) {
  url = platform::trim(url);
  while (url.ends_with('/')) url.remove_suffix(1);
  return std::string(url);
}

RpcConfig RpcConfig::default_for(Network network) {
  return {.url = own_node_url(network == Network::Mainnet ? MAINNET_PORT : TEST_NETWORKS_PORT),
          .cookie_path = folders::node_cookie()};
}

Result<RpcConfig> RpcConfig::custom(std::string_view typed_url) {
  RpcConfig config{
      .url = tidy_url(typed_url), .timeout_secs = REMOTE_NODE_TIMEOUT_SECS, .mode = NodeMode::Custom};
  TRY(config.validate());
  return config;
}

Result<void> RpcConfig::validate() const {
  const std::optional<platform::Url> parsed = platform::parse_url(url);
  if (!parsed || !may_connect(*parsed, mode)) return fail(url_error());
  return {};
}

WalletError RpcConfig::url_error() const {
  if (mode == NodeMode::OwnNode) return error::NonLoopbackRpc{url};
  return error::InvalidNodeUrl{url};
}

std::string RpcConfig::describe() const {
  switch (mode) {
    case NodeMode::Public: return "public node " + url;
    case NodeMode::OwnNode: return "your node at " + url;
    case NodeMode::Custom: return "node at " + url;
  }
  // Reached only by a value outside the enum, as each mode returns above.
  platform::panic("unknown node mode");
}

bool RpcConfig::operator==(const RpcConfig& other) const {
  // With one path missing the configs differ; with both missing they match.
  const bool same_cookie = cookie_path && other.cookie_path
                               ? platform::same_path(*cookie_path, *other.cookie_path)
                               : cookie_path == other.cookie_path;
  return url == other.url && same_cookie && timeout_secs == other.timeout_secs && mode == other.mode;
}

}  // namespace brimlet::rpc
