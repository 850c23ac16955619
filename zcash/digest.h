// The id and the signature digests of ZIP 244. Neither covers proofs, signatures or input scripts, so they
// can be taken of a transaction that does not have those yet.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "zcash/transaction.h"

namespace zcash {

/// The hash type that covers all inputs and outputs.
constexpr std::uint8_t SIGHASH_ALL = 0x01;

/// The id of a transaction of version 5 or 6. Only version 6 has a second bundle.
TxId compute_txid(const Transaction& tx, const std::optional<OrchardBundle>& second_bundle = std::nullopt);

/// What the signatures of a version 5 transaction sign, under SIGHASH_ALL.
struct SignatureDigests {
  Bytes32 shielded;             ///< For every spend and binding signature of both pools.
  std::vector<Bytes32> inputs;  ///< One for each transparent input; none in a coinbase.
};

/// `spent` holds the output that each input spends, in their order; for a coinbase it is empty.
SignatureDigests signature_digests(const Transaction& tx, std::span<const TxOut> spent);

}  // namespace zcash
