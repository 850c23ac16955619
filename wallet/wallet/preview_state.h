// What a wallet keeps behind a preview's id until it signs.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "wallet/keys/transparent.h"
#include "wallet/shield/plan.h"
#include "wallet/tx/selection.h"
#include "wallet/wallet/preview.h"

namespace brimlet::wallet {

struct TransparentPayment {
  tx::TxPlan plan;
  keys::TransparentAddress destination;
  std::uint32_t change_index = 0;  ///< On the internal chain.

  bool has_change() const { return plan.change > 0; }
};

using PreviewPlan = std::variant<TransparentPayment, shield::ShieldedPlan>;

struct PreviewState {
  Preview preview;
  PreviewPlan plan;
  std::uint64_t created = 0;        ///< In Unix seconds.
  std::uint32_t target_height = 0;  ///< The next block at that time.
};

}  // namespace brimlet::wallet
