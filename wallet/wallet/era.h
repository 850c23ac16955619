// What the network upgrades allow in the next block, and the words in which the wallet refuses the rest.
#pragma once

#include <cstdint>
#include <string_view>

#include "wallet/error.h"
#include "wallet/shield/plan.h"

namespace brimlet::wallet {

struct Era {
  Network network = Network::Testnet;
  std::uint32_t next_block = 1;

  /// From NU1 on, Orchard can be paid and transparent addresses cannot.
  bool orchard_open() const;
  bool shielded_only() const { return orchard_open(); }
  /// Until NU2, Sapling notes can be spent and created.
  bool sapling_allowed() const;

  /// The last block that takes a transparent payment built for `target`, the next block or a later one.
  Result<std::uint32_t> transparent_expiry(std::uint32_t target) const;
  /// The last block that takes the plan when it is built for the next one.
  Result<std::uint32_t> plan_expiry(const shield::ShieldedPlan& plan) const;

  /// `subject` is what the text opens with: an address or an operation.
  WalletError transparent_refusal(std::string_view subject) const;
  WalletError orchard_start_refusal(std::string_view subject) const;
  WalletError sapling_refusal(std::string_view address) const;
  WalletError no_sapling_addresses_refusal() const;
  WalletError sapling_plan_refusal() const;
  WalletError sapling_move_refusal() const;
};

}  // namespace brimlet::wallet
