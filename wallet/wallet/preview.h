// A payment takes two steps: a preview shows what will happen, and signing does exactly that.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wallet/protocol/network.h"

namespace brimlet::wallet {

enum class PreviewKind : std::uint8_t {
  Transparent,  ///< Paid from coins, to whichever pool.
  Shielded,     ///< Paid from notes.
  Shield,
  Move,
};

enum class OwnPool : std::uint8_t { Sapling, Orchard };

using brimlet::name_of;
/// "transparent", "shielded", "shield" or "move".
std::string_view name_of(PreviewKind kind);
/// "sapling" or "orchard"; empty for no pool.
std::string_view name_of(std::optional<OwnPool> pool);

struct PaymentLine {
  std::string to;
  std::optional<std::string> memo;
  std::uint64_t amount = 0;

  bool operator==(const PaymentLine&) const = default;
};

/// Amounts are zats, and `amount` + `fee` + `change` = `input_value`.
struct Preview {
  std::string id;
  std::string to;  ///< As typed, but trimmed; for a shield or a move, the wallet's own address.
  PreviewKind kind = PreviewKind::Transparent;
  std::optional<OwnPool> own_pool;  ///< Where change goes, unless the transaction is all transparent.
  std::vector<PaymentLine> further_payments;
  std::optional<std::string> change_address;
  std::optional<std::string> memo;
  std::uint64_t amount = 0;
  std::uint64_t fee = 0;
  std::uint64_t change = 0;
  std::uint64_t input_value = 0;
  std::uint64_t dust = 0;    ///< Change too small to keep, which is part of the fee.
  std::uint32_t inputs = 0;  ///< Transparent coins.
  std::uint32_t expiry_height = 0;
  std::uint32_t notes = 0;  ///< Of both pools.
  std::uint32_t orchard_notes = 0;
  bool sweep = false;  ///< Spends its inputs whole.

  bool operator==(const Preview&) const = default;
};

}  // namespace brimlet::wallet
