#include "platform/crypto/aead.h"

#include "platform/crypto/sodium_init.h"

namespace platform {
namespace {

constexpr std::size_t TAG_SIZE = crypto_aead_xchacha20poly1305_ietf_ABYTES;
static_assert(AeadKey::size() == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
static_assert(sizeof(AeadNonce) == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);

}  // namespace

std::optional<Bytes> aead_encrypt(const AeadKey& key, const AeadNonce& nonce, ByteView plaintext,
                                  ByteView associated) {
  // Checked before the room for the ciphertext is reserved, whose size would wrap round.
  if (plaintext.size() > crypto_aead_xchacha20poly1305_ietf_messagebytes_max()) return std::nullopt;
  ensure_sodium();
  Bytes ciphertext(plaintext.size() + TAG_SIZE);
  unsigned long long written = 0;
  if (crypto_aead_xchacha20poly1305_ietf_encrypt(ciphertext.data(), &written, plaintext.data(),
                                                 plaintext.size(), associated.data(), associated.size(),
                                                 nullptr, nonce.data(), key.data()) != 0 ||
      written != ciphertext.size())
    return std::nullopt;
  return ciphertext;
}

std::optional<SecretBytes> aead_decrypt(const AeadKey& key, const AeadNonce& nonce, ByteView ciphertext,
                                        ByteView associated) {
  if (ciphertext.size() < TAG_SIZE) return std::nullopt;
  ensure_sodium();
  SecretBytes plaintext(ciphertext.size() - TAG_SIZE);
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(plaintext.data(), nullptr, nullptr, ciphertext.data(),
                                                 ciphertext.size(), associated.data(), associated.size(),
                                                 nonce.data(), key.data()) != 0)
    return std::nullopt;
  return plaintext;
}

}  // namespace platform
