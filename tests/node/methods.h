// The JSON-RPC methods of the test node.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "tests/node/chain.h"

namespace test::node {

/// The result as JSON text, or the error.
using Answer = platform::Result<std::string, fault::RpcError>;

/// `method` "/health" gives that page.
Answer answer_call(Chain& chain, const std::string& method, const nlohmann::json& params);

/// The output script of a transparent address of the chain's network.
std::optional<Bytes> script_of(const Chain& chain, const std::string& address);

}  // namespace test::node
