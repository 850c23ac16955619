#include "platform/crypto/kdf.h"

#include <argon2.h>
#include <openssl/evp.h>

#include "platform/crypto/sodium_init.h"
#include "platform/panic.h"
#include "platform/text.h"

namespace platform {
namespace {

constexpr std::size_t KIB = 1024;

/// libsodium's Argon2id is the same function, in code that takes about half the time, but it knows only one
/// lane and one length of salt, which is the form that the wallet writes.
bool fits_libsodium(ByteView password, ByteView salt, const Argon2Costs& costs) {
  return costs.lanes == 1 && salt.size() == crypto_pwhash_argon2id_SALTBYTES &&
         password.size() <= crypto_pwhash_argon2id_PASSWD_MAX &&
         costs.passes >= crypto_pwhash_argon2id_OPSLIMIT_MIN &&
         costs.passes <= crypto_pwhash_argon2id_OPSLIMIT_MAX &&
         costs.memory_kib * KIB >= crypto_pwhash_argon2id_MEMLIMIT_MIN &&
         costs.memory_kib * KIB <= crypto_pwhash_argon2id_MEMLIMIT_MAX;
}

}  // namespace

SecretArray<64> pbkdf2_hmac_sha512(ByteView password, ByteView salt, int iterations) {
  SecretArray<64> key;
  const int status = PKCS5_PBKDF2_HMAC(
      reinterpret_cast<const char*>(password.data()), static_cast<int>(password.size()), salt.data(),
      static_cast<int>(salt.size()), iterations, EVP_sha512(), static_cast<int>(key.size()), key.data());
  invariant(status == 1, "OpenSSL could not run PBKDF2");
  return key;
}

Result<SecretArray<32>> argon2id(ByteView password, ByteView salt, const Argon2Costs& costs) {
  SecretArray<32> key;
  if (fits_libsodium(password, salt, costs)) {
    ensure_sodium();
    // A failure here is one of memory, which libargon2 then meets and words in its own way.
    if (crypto_pwhash_argon2id(key.data(), key.size(), reinterpret_cast<const char*>(password.data()),
                               password.size(), salt.data(), costs.passes, costs.memory_kib * KIB,
                               crypto_pwhash_argon2id_ALG_ARGON2ID13) == 0)
      return key;
  }
  const int status = argon2id_hash_raw(costs.passes, costs.memory_kib, costs.lanes, password.data(),
                                       password.size(), salt.data(), salt.size(), key.data(), key.size());
  if (status != ARGON2_OK) return fail(Error{ascii_lower_case(argon2_error_message(status))});
  return key;
}

}  // namespace platform
