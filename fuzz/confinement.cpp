// The linker puts these functions between the wallet and its libraries, in the fuzzer alone.
#include "fuzz/confinement.h"

#include <argon2.h>
#include <curl/curl.h>
#include <openssl/evp.h>

#include <string>

namespace {

std::string route = "::127.0.0.1:1";

}  // namespace

void fuzz::connect_only_to(std::uint16_t port) { route = "::127.0.0.1:" + std::to_string(port); }

// NOLINTBEGIN(bugprone-reserved-identifier, readability-identifier-naming): the linker chooses the names.
extern "C" {

decltype(curl_easy_init) __real_curl_easy_init;
decltype(argon2id_hash_raw) __real_argon2id_hash_raw;
decltype(PKCS5_PBKDF2_HMAC) __real_PKCS5_PBKDF2_HMAC;

CURL* __wrap_curl_easy_init() {
  static curl_slist routes{route.data(), nullptr};
  CURL* handle = __real_curl_easy_init();
  curl_easy_setopt(handle, CURLOPT_CONNECT_TO, &routes);
  return handle;
}

// What is slow on purpose would leave time for few inputs.

int __wrap_argon2id_hash_raw(std::uint32_t /*passes*/, std::uint32_t /*memory_kib*/, std::uint32_t /*lanes*/,
                             const void* password, std::size_t password_size, const void* salt,
                             std::size_t salt_size, void* key, std::size_t key_size) {
  return __real_argon2id_hash_raw(ARGON2_MIN_TIME, ARGON2_MIN_MEMORY, ARGON2_MIN_LANES, password,
                                  password_size, salt, salt_size, key, key_size);
}

int __wrap_PKCS5_PBKDF2_HMAC(const char* password, int password_size, const unsigned char* salt,
                             int salt_size, int /*iterations*/, const EVP_MD* digest, int key_size,
                             unsigned char* key) {
  return __real_PKCS5_PBKDF2_HMAC(password, password_size, salt, salt_size, 1, digest, key_size, key);
}

int __wrap_fsync(int /*descriptor*/) { return 0; }
}
// NOLINTEND(bugprone-reserved-identifier, readability-identifier-naming)
