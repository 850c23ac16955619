// The frame of every command that works on the open wallet.
#pragma once

#include <functional>
#include <type_traits>

#include "src/app/state.h"

namespace brimlet::commands {

using app::AppState;
using wallet::Wallet;

/// Runs `operation` under the wallet's lock and, whatever came of it, refreshes the snapshot before anyone
/// else can change the wallet. Fails, without running it, when the wallet is busy or locked.
/// `amend` has the last word on the refreshed snapshot, while it is still that of the same wallet.
Outcome<void> use_wallet(AppState& state, const std::function<void(Wallet&)>& operation,
                         const std::function<void(app::StatusSnapshot&)>& amend = nullptr);

/// `use_wallet` for an operation with a result, which is handed on as it is.
template <class Operation, class Product = std::invoke_result_t<Operation, Wallet&>>
Outcome<Product> result_from_wallet(AppState& state, const Operation& operation) {
  std::optional<Product> product;
  TRY(use_wallet(state, [&](Wallet& wallet) { product.emplace(std::invoke(operation, wallet)); }));
  return Outcome<Product>(tl::in_place, std::move(*product));
}

/// `use_wallet` for an operation whose failure only needs putting into the user's words.
template <class Operation>
auto with_wallet(AppState& state, const Operation& operation) {
  return result_from_wallet(state, operation).and_then([](auto result) {
    return explained(std::move(result));
  });
}

/// For the commands that read the snapshot in the wallet's place.
Outcome<void> require_unlocked(const AppState& state);

}  // namespace brimlet::commands
