// What a transaction with shielded parts is to spend and pay, and its fee.
#pragma once

#include <optional>

#include "wallet/error.h"
#include "wallet/shield/recipient.h"
#include "wallet/tx/coin.h"
#include "zcash/fee.h"

namespace brimlet::shield {

using wallet::Recipient;
using PlanShape = zcash::TxShape;

struct PlannedPayment {
  Recipient recipient;
  std::uint64_t amount = 0;

  bool operator==(const PlannedPayment&) const = default;
};

/// Names a stored note. It is spent only when both members match an unspent one.
struct NoteRecKey {
  std::string nullifier;
  std::uint64_t value = 0;

  bool operator==(const NoteRecKey&) const = default;
};

struct ShieldedPlan {
  /// Who gets `amount`; nobody when the wallet pays itself, in shielding or in moving to Orchard.
  std::optional<Recipient> recipient;
  std::vector<tx::Coin> coins;
  std::vector<NoteRecKey> sapling_notes;
  std::vector<NoteRecKey> orchard_notes;
  std::vector<PlannedPayment> further_payments;
  std::uint64_t amount = 0;
  std::uint64_t change = 0;  ///< 0 for no change output.
  std::uint64_t fee = 0;
  bool orchard_change = false;  ///< Whether what returns to the wallet goes to Orchard, not Sapling.

  /// The sum of the coins and notes.
  tx::Total input_value() const;
  /// Every payment to others: the recipient's first, then the further ones.
  std::vector<PlannedPayment> payments() const;
  /// What returns to the wallet: the change, and the amount when there is no recipient.
  std::uint64_t own_amount() const { return change + (recipient ? 0 : amount); }
  PlanShape shape() const;

  bool operator==(const ShieldedPlan&) const = default;
};

/// The bundles of a transaction once they are padded.
struct BundleSizes {
  std::uint64_t sapling_outputs = 0;
  std::uint64_t orchard_actions = 0;
};

/// `height` is that of the block that the transaction is built for.
Result<BundleSizes> bundle_sizes(Network network, std::uint32_t height, const PlanShape& shape);
Result<std::uint64_t> zip317_fee(Network network, std::uint32_t height, const PlanShape& shape);

}  // namespace brimlet::shield
