// The ways in which a test can make the node misbehave; see TestNode::fail.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <variant>

namespace test {
namespace fault {

/// This answer in place of the node's: `Http{429, "", {{"Retry-After", "7"}}}`, `Http{200, "garbage"}`.
struct Http {
  int status = 200;
  std::string body;
  std::map<std::string, std::string> headers;
};

/// The answer is cut off. With `after_acting`, the node has carried the request out.
struct HangUp {
  bool after_acting = false;
};

/// No answer until the node is stopped or its faults are cleared.
struct Silence {};

/// An answer that never ends.
struct Endless {};

/// The call fails with this JSON-RPC error. In a batch the other calls are answered as usual.
struct RpcError {
  int code = 0;
  std::string message;
};

/// The call has this JSON text as its result. In a batch the other calls are answered as usual.
struct RpcResult {
  std::string json;
};

/// Runs on the server's thread before the usual answer is made. It may wait, and it may mine or fork.
struct Before {
  std::function<void()> action;
};

}  // namespace fault

using Fault = std::variant<fault::Http, fault::HangUp, fault::Silence, fault::Endless, fault::RpcError,
                           fault::RpcResult, fault::Before>;

}  // namespace test
