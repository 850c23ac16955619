// Keys and ECDSA signatures on secp256k1.
#pragma once

#include <optional>

#include "platform/bytes.h"
#include "platform/secret.h"

namespace platform {

/// A point in compressed form.
using PublicKey = ByteArray<33>;

/// A scalar from 1 to the group's order less one.
class SecretKey {
 public:
  static constexpr std::size_t SIZE = 32;

  /// Nothing unless these are 32 big-endian bytes of such a scalar.
  static std::optional<SecretKey> from_bytes(ByteView bytes);

  std::span<const std::uint8_t, SIZE> bytes() const { return bytes_.view(); }
  PublicKey public_key() const;

  /// This key plus `tweak`; nothing when the tweak is not below the order or the sum is zero.
  std::optional<SecretKey> tweak_add(std::span<const std::uint8_t, SIZE> tweak) const;

  /// A signature in DER, with a low S and the deterministic nonce of RFC 6979.
  Bytes sign(const Bytes32& digest) const;

  friend bool operator==(const SecretKey&, const SecretKey&) = default;

 private:
  explicit SecretKey(std::span<const std::uint8_t, SIZE> bytes) : bytes_(bytes) {}

  SecretArray<SIZE> bytes_;
};

}  // namespace platform
