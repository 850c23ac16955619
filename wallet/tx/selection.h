// Chooses the coins of a transaction that is transparent throughout.
#pragma once

#include "wallet/error.h"
#include "wallet/tx/coin.h"

namespace brimlet::tx {

/// A payment to one transparent recipient. The recipient and the change address travel beside it.
struct TxPlan {
  std::vector<Coin> inputs;
  std::uint64_t amount = 0;
  std::uint64_t fee = 0;
  std::uint64_t change = 0;  ///< 0 for no change output.
  std::uint64_t dust = 0;    ///< Change given up to the fee. The selectors refuse instead, so it stays 0.

  bool operator==(const TxPlan&) const = default;
};

/// Fails beyond 64 bits, which only the coins of a node that lies can add up to.
Result<std::uint64_t> narrowed(Total total);

/// Takes coins largest first, until they pay `amount` and the fee exactly or leave change that is not dust.
Result<TxPlan> select_at_most(std::vector<Coin> coins, std::uint64_t amount, std::uint64_t max_inputs);

/// Spends the largest coins with no change; those beyond `max_inputs` are left for another sweep.
Result<TxPlan> select_sweep_at_most(std::vector<Coin> coins, std::uint64_t max_inputs);

/// Whether the plan balances, pays the conventional fee, makes no dust and spends no coin twice.
Result<void> check_plan(const TxPlan& plan);
Result<TxPlan> check_and_keep_plan(TxPlan plan);

/// For inputs that leave something over, but not enough to pay for a change output.
WalletError remainder_refusal(std::uint64_t more, std::uint64_t less);

}  // namespace brimlet::tx
