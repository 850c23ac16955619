// The wallet's transparent coins and history, through the node's address index.
#pragma once

#include "wallet/sync/pass.h"

namespace brimlet::sync {

/// The first failure ends it: a history with a gap would be taken for the whole.
Result<TransparentFetch> fetch_transparent(const rpc::Rpc& rpc, const SyncJob& job, std::uint32_t tip);

/// Summarises the transaction in a verbose answer to "getrawtransaction".
Result<sapling::TxInfo> tx_info_from_verbose_view(Network network, const rpc::Json& verbose,
                                                  const viewkey::ViewingKeys& keys);

}  // namespace brimlet::sync
