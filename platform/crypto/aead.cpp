/*
 * Wraps libsodium's XChaCha20-Poly1305 in two pairs of functions, one that allocates its result
 * and one that works in the caller's buffer. Both decrypting functions expect the ciphertext with
 * its 16-byte tag behind it, so a caller of the in-place encryption must append the tag it gets
 * back. The nonce is neither drawn nor remembered here: the caller must never use one twice with
 * the same key.
 */
#include "platform/crypto/aead.h"

#include "platform/crypto/sodium_init.h"

namespace platform {
namespace {

constexpr std::size_t TAG_SIZE = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// The header spells these sizes as plain numbers, so a mismatch with libsodium stops the build
// instead of letting the cipher read past a key or nonce.
static_assert(AeadKey::size() == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
static_assert(sizeof(AeadNonce) == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);

}  // namespace

std::optional<Bytes> aead_encrypt(const AeadKey& key, const AeadNonce& nonce, ByteView plaintext,
                                  ByteView associated) {
  // Checked before the room for the ciphertext is reserved, whose size would wrap round.
  if (plaintext.size() > crypto_aead_xchacha20poly1305_ietf_messagebytes_max()) return std::nullopt;
  ensure_sodium();
  // The tag needs room too: 5 bytes of plaintext take 21, and an empty plaintext still takes 16.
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
  // Keeps the subtraction below from wrapping round. Exactly 16 bytes pass, as the tag of an empty
  // message.
  if (ciphertext.size() < TAG_SIZE) return std::nullopt;
  ensure_sodium();
  SecretBytes plaintext(ciphertext.size() - TAG_SIZE);
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(plaintext.data(), nullptr, nullptr, ciphertext.data(),
                                                 ciphertext.size(), associated.data(), associated.size(),
                                                 nonce.data(), key.data()) != 0)
    return std::nullopt;
  return plaintext;
}

std::optional<AeadTag> aead_encrypt_in_place(const AeadKey& key, const AeadNonce& nonce,
                                             std::span<std::uint8_t> text, ByteView associated) {
  if (text.size() > crypto_aead_xchacha20poly1305_ietf_messagebytes_max()) return std::nullopt;
  ensure_sodium();
  AeadTag tag{};
  // The cipher reads each byte before it writes it, so the ciphertext may take the plaintext's place.
  if (crypto_aead_xchacha20poly1305_ietf_encrypt_detached(text.data(), tag.data(), nullptr, text.data(),
                                                          text.size(), associated.data(), associated.size(),
                                                          nullptr, nonce.data(), key.data()) != 0)
    return std::nullopt;
  return tag;
}

bool aead_decrypt_in_place(const AeadKey& key, const AeadNonce& nonce, SecretBytes& text,
                           ByteView associated) {
  if (text.size() < TAG_SIZE) return false;
  ensure_sodium();
  // Of 40 bytes, the first 24 are ciphertext and the tag starts at offset 24; the resize after
  // success cuts it off.
  const std::size_t size = text.size() - TAG_SIZE;
  // The tag is checked before anything is decrypted.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt_detached(text.data(), nullptr, text.data(), size,
                                                          text.data() + size, associated.data(),
                                                          associated.size(), nonce.data(), key.data()) != 0)
    return false;
  text.resize(size);
  return true;
}

}  // namespace platform
