/*
 * Computes digests of whole buffers with OpenSSL, and BLAKE2b over pieces with libsodium. A
 * Blake2b is started by its constructor, fed through update and ended by a single finish. Its
 * state lives in the object's own bytes, so a copy made midway carries on independently.
 */
#include "platform/crypto/hash.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "platform/crypto/sodium_init.h"
#include "platform/panic.h"

namespace platform {
namespace {

// Digest must hold the algorithm's whole output, since EVP_Digest is told no capacity: 32 bytes
// for SHA-256, 20 for RIPEMD-160.
template <class Digest>
Digest digest_of(const EVP_MD* algorithm, ByteView bytes) {
  Digest digest;
  invariant(EVP_Digest(bytes.data(), bytes.size(), digest.data(), nullptr, algorithm, nullptr) == 1,
            "OpenSSL could not compute a digest");
  return digest;
}

template <std::size_t N>
crypto_generichash_blake2b_state* sodium_state(ByteArray<N>& storage) {
  // A libsodium whose state outgrew the opaque storage must fail to compile, not write past it.
  static_assert(N >= sizeof(crypto_generichash_blake2b_state));
  static_assert(alignof(Blake2b) >= alignof(crypto_generichash_blake2b_state));
  return reinterpret_cast<crypto_generichash_blake2b_state*>(storage.data());
}

}  // namespace

Bytes32 sha256(ByteView bytes) { return digest_of<Bytes32>(EVP_sha256(), bytes); }

Bytes32 double_sha256(ByteView bytes) { return sha256(sha256(bytes)); }

Hash160 hash160(ByteView bytes) { return digest_of<Hash160>(EVP_ripemd160(), sha256(bytes)); }

SecretArray<64> hmac_sha512(ByteView key, ByteView message) {
  SecretArray<64> code;
  invariant(HMAC(EVP_sha512(), key.data(), static_cast<int>(key.size()), message.data(), message.size(),
                 code.data(), nullptr) != nullptr,
            "OpenSSL could not compute an HMAC");
  return code;
}

Blake2b::Blake2b(std::size_t digest_size, ByteView personalisation) : digest_size_(digest_size) {
  invariant(personalisation.empty() || personalisation.size() == PERSONALISATION_SIZE,
            "a BLAKE2b personalisation has 16 bytes");
  ensure_sodium();
  // The digest size is itself hashed in, so a 32-byte digest is not the first half of a 64-byte
  // one.
  const int status = crypto_generichash_blake2b_init_salt_personal(
      sodium_state(state_), nullptr, 0, digest_size, nullptr,
      personalisation.empty() ? nullptr : personalisation.data());
  invariant(status == 0, "a BLAKE2b digest has 1 to 64 bytes");
}

Blake2b& Blake2b::update(ByteView bytes) {
  crypto_generichash_blake2b_update(sodium_state(state_), bytes.data(), bytes.size());
  return *this;
}

void Blake2b::finish(std::span<std::uint8_t> digest) {
  // A wrong size stops here before libsodium writes; a second finish is refused by libsodium
  // itself.
  invariant(digest.size() == digest_size_ &&
                crypto_generichash_blake2b_final(sodium_state(state_), digest.data(), digest.size()) == 0,
            "a BLAKE2b hash ends once, with the size it began with");
}

}  // namespace platform
