// Shielded transactions for TestNode::inject: real notes and real sizes, but filler for proofs and
// signatures.
#pragma once

#include <vector>

#include "zcash/pools/pools.h"

namespace test {

/// Makes `payments` in their order and shows `nullifiers` as spent.
template <class Pool>
zcash::Transaction unproven_transaction(const std::vector<zcash::Payment<Pool>>& payments,
                                        const std::vector<zcash::Bytes32>& nullifiers = {});

/// Other people's traffic: `outputs` outputs that cost a full trial decryption and open under no key.
template <class Pool>
zcash::Transaction foreign_transaction(std::size_t outputs);

}  // namespace test
