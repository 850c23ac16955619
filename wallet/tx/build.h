// Builds and signs transparent payments, and holds the steps that the shielded build shares with them.
#pragma once

#include <functional>
#include <optional>
#include <span>

#include "wallet/keys/transparent.h"
#include "wallet/tx/selection.h"
#include "zcash/transaction.h"

namespace zcash {
class Builder;
}

namespace brimlet::tx {

/// The secret key of a transparent address, when the wallet holds it.
using KeyLookup = std::function<std::optional<keys::SecretKey>(const std::string& address)>;

/// The blocks in which a transaction may be mined.
struct Window {
  Network network = Network::Testnet;
  std::uint32_t target_height = 0;  ///< The block that it is built for.
  std::uint32_t expiry_height = 0;  ///< The last block that takes it.

  std::uint32_t last_height() const { return std::max(target_height, expiry_height); }
  /// The id of the network's consensus branch at that height.
  std::uint32_t branch_at(std::uint32_t height) const;
};

struct BuiltTransaction {
  std::string txid;  ///< In display order.
  Bytes raw;
  std::uint32_t expiry_height = 0;
};

/// Pays `payee`, and the plan's change to the key with `change_hash`. Refused from NU1 on.
Result<BuiltTransaction> build_and_sign(const Window& window, const TxPlan& plan,
                                        const keys::TransparentAddress& payee,
                                        const std::optional<keys::Hash160>& change_hash,
                                        const KeyLookup& key_of);

/// Reads a signed transparent payment back and compares it with what was asked for.
Result<void> reparse_check(ByteView raw, const TxPlan& plan, const keys::TransparentAddress& payee,
                           const std::optional<keys::Hash160>& change_hash);

Result<Bytes32> txid_to_internal(std::string_view txid);
std::string txid_hex(const Bytes32& txid);
using zcash::p2pkh_script;

/// `value`, unless it exceeds the money supply.
Result<std::uint64_t> check_amount(std::uint64_t value);

/// Has `builder` spend the coins, each with the key of its address.
Result<void> add_inputs(zcash::Builder& builder, std::span<const Coin> coins, const KeyLookup& key_of);

BuiltTransaction serialized(const zcash::Transaction& tx);
/// Reads the bytes of a transaction that was just built, as a node will.
Result<zcash::Transaction> reparse(ByteView raw);

/// Turns a refusal of the protocol layer into `Internal`, naming the step that was refused.
template <class T>
Result<T> during(std::string_view step, platform::Result<T> result) {
  return std::move(result).map_error([step](const platform::Error& refusal) -> WalletError {
    return error::Internal{std::string(step) + ": " + refusal.message};
  });
}

}  // namespace brimlet::tx
