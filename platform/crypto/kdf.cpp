#include "platform/crypto/kdf.h"

#include <argon2.h>
#include <openssl/evp.h>

#include "platform/panic.h"
#include "platform/text.h"

namespace platform {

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
  const int status = argon2id_hash_raw(costs.passes, costs.memory_kib, costs.lanes, password.data(),
                                       password.size(), salt.data(), salt.size(), key.data(), key.size());
  if (status != ARGON2_OK) return fail(Error{ascii_lower_case(argon2_error_message(status))});
  return key;
}

}  // namespace platform
