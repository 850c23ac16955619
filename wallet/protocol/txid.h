#pragma once

#include "zcash/txid.h"

namespace brimlet::txid {

using zcash::TxId;

}  // namespace brimlet::txid
