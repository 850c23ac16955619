// The conventional fee of ZIP 317.
#pragma once

#include "zcash/prelude.h"

namespace zcash {

constexpr std::uint64_t MARGINAL_FEE = 5000;
constexpr std::uint64_t GRACE_ACTIONS = 2;

/// What a transaction is asked to hold, before its bundles are padded.
struct TxShape {
  std::uint64_t transparent_inputs = 0;
  std::uint64_t transparent_outputs = 0;
  std::uint64_t sapling_spends = 0;
  std::uint64_t sapling_outputs = 0;
  std::uint64_t orchard_spends = 0;
  std::uint64_t orchard_outputs = 0;

  bool has_sapling() const { return sapling_spends > 0 || sapling_outputs > 0; }
  bool has_orchard() const { return orchard_spends > 0 || orchard_outputs > 0; }

  /// The sizes of the bundles once dummies hide how few of their parts are real.
  std::uint64_t padded_sapling_outputs() const;
  std::uint64_t padded_orchard_actions() const;

  friend bool operator==(const TxShape&, const TxShape&) = default;
};

/// Counts every transparent input and output as a standard P2PKH one. Fails when the fee would exceed the
/// money supply.
Result<std::uint64_t> zip317_fee(const TxShape& shape);

}  // namespace zcash
