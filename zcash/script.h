// The standard transparent scripts.
#pragma once

#include <compare>
#include <optional>

#include "platform/crypto/hash.h"
#include "zcash/prelude.h"

namespace zcash {

using platform::Hash160;

struct TransparentAddress {
  enum class Kind : std::uint8_t { PublicKeyHash, ScriptHash };

  Kind kind = Kind::PublicKeyHash;
  Hash160 hash{};

  /// Whom an output script pays; nothing unless it is P2PKH or P2SH.
  static std::optional<TransparentAddress> from_script(ByteView script);
  /// The output script that pays this address.
  Bytes script() const;

  friend auto operator<=>(const TransparentAddress&, const TransparentAddress&) = default;
};

Bytes p2pkh_script(const Hash160& public_key_hash);

/// The input script that spends a P2PKH output, with a signature of hash type SIGHASH_ALL.
Bytes p2pkh_input_script(ByteView der_signature, ByteView public_key);

}  // namespace zcash
