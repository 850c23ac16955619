#pragma once

#include <cstdint>
#include <string>

namespace brimlet::rpc {

/// An unspent transparent output as the node's address index reports it.
struct NodeUtxo {
  std::string address;
  std::string txid;
  std::uint32_t output_index = 0;
  std::string script;  ///< In hex.
  std::uint64_t satoshis = 0;
  std::uint32_t height = 0;

  bool operator==(const NodeUtxo&) const = default;
};

}  // namespace brimlet::rpc
