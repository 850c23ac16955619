/*
 * Checks an ECDSA signature with libsecp256k1, reporting malformed keys and signatures as false,
 * just like a wrong signature.
 */
#include "tests/support/signatures.h"

#include <secp256k1.h>

namespace test {

bool verify_signature(platform::ByteView public_key, const platform::Bytes32& digest,
                      platform::ByteView signature) {
  if (public_key.empty() || signature.empty()) return false;  // The library aborts on a null pointer.
  const secp256k1_context* context = secp256k1_context_static;
  secp256k1_pubkey point;
  secp256k1_ecdsa_signature parsed;
  // The order matters: each parse fills the object that the verification reads. The library's
  // verification refuses a high S, even one that parsed.
  return secp256k1_ec_pubkey_parse(context, &point, public_key.data(), public_key.size()) == 1 &&
         secp256k1_ecdsa_signature_parse_der(context, &parsed, signature.data(), signature.size()) == 1 &&
         secp256k1_ecdsa_verify(context, &parsed, digest.data(), &point) == 1;
}

}  // namespace test
