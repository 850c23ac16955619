/*
 * Turns 32-byte scalars into secp256k1 public keys, tweaked keys and DER signatures. A scalar
 * enters through from_bytes, which has libsecp256k1 check its range, so public_key and sign treat
 * a later refusal as a broken invariant, not as an error to report.
 */
#include "platform/crypto/ecdsa.h"

#include <secp256k1.h>

#include "platform/crypto/random.h"
#include "platform/panic.h"

namespace platform {
namespace {

// Two bytes of sequence header and two integers of at most 2 + 33 bytes each: 2 + 35 + 35 = 72.
constexpr std::size_t MAX_DER_SIZE = 72;

/// Shared by all threads, which only read it, and never destroyed: one of them may still sign at exit.
const secp256k1_context* context() {
  // Initialised once even when threads arrive together, so the randomising, which changes the
  // context, ends before anyone reads it.
  static const secp256k1_context* const shared = [] {
    secp256k1_context* created = secp256k1_context_create(SECP256K1_CONTEXT_NONE);
    SecretArray<32> blinding;  // Against side channels.
    fill_random(blinding);
    invariant(secp256k1_context_randomize(created, blinding.data()) == 1, "secp256k1 refused its blinding");
    return created;
  }();
  return shared;
}

}  // namespace

std::optional<SecretKey> SecretKey::from_bytes(ByteView bytes) {
  // The size comes first because libsecp256k1 reads 32 bytes whatever the view holds.
  if (bytes.size() != SIZE || secp256k1_ec_seckey_verify(context(), bytes.data()) != 1) return std::nullopt;
  return SecretKey(bytes.first<SIZE>());
}

PublicKey SecretKey::public_key() const {
  secp256k1_pubkey point;
  invariant(secp256k1_ec_pubkey_create(context(), &point, bytes_.data()) == 1,
            "a secret key is out of range");
  PublicKey key;
  std::size_t size = key.size();
  secp256k1_ec_pubkey_serialize(context(), key.data(), &size, &point, SECP256K1_EC_COMPRESSED);
  return key;
}

std::optional<SecretKey> SecretKey::tweak_add(std::span<const std::uint8_t, SIZE> tweak) const {
  // The library adds in place, so a copy takes the change.
  SecretKey sum = *this;
  if (secp256k1_ec_seckey_tweak_add(context(), sum.bytes_.data(), tweak.data()) != 1) return std::nullopt;
  return sum;
}

Bytes SecretKey::sign(const Bytes32& digest) const {
  secp256k1_ecdsa_signature signature;
  invariant(secp256k1_ecdsa_sign(context(), &signature, digest.data(), bytes_.data(), nullptr, nullptr) == 1,
            "a secret key could not sign");
  Bytes der(MAX_DER_SIZE);
  std::size_t size = der.size();
  secp256k1_ecdsa_signature_serialize_der(context(), der.data(), &size, &signature);
  der.resize(size);
  return der;
}

}  // namespace platform
