// The rules that the test node holds every broadcast transaction to.
#pragma once

#include "tests/node/chain.h"

namespace test::node {

/// Puts a transaction into the mempool if the next block may hold it; else says why not.
platform::Result<zcash::TxId> accept(Chain& chain, ByteView raw);

/// Drops from the mempool what a change of the tip has made invalid.
void review_mempool(Chain& chain);

}  // namespace test::node
