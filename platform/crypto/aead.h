// Authenticated encryption with XChaCha20-Poly1305.
#pragma once

#include <optional>

#include "platform/bytes.h"
#include "platform/secret.h"

namespace platform {

using AeadKey = SecretArray<32>;
using AeadNonce = ByteArray<24>;
using AeadTag = ByteArray<16>;

/// The ciphertext, followed by a tag of 16 bytes that also covers `associated`. Nothing when the cipher
/// refuses the plaintext, which only one beyond its limit makes it do: one so large that the tag would not
/// fit after it in memory.
std::optional<Bytes> aead_encrypt(const AeadKey& key, const AeadNonce& nonce, ByteView plaintext,
                                  ByteView associated);

/// Nothing when the tag is missing or does not authenticate.
std::optional<SecretBytes> aead_decrypt(const AeadKey& key, const AeadNonce& nonce, ByteView ciphertext,
                                        ByteView associated);

/// `aead_encrypt` without a second buffer: `text` becomes the ciphertext, and the tag that follows it is
/// answered.
std::optional<AeadTag> aead_encrypt_in_place(const AeadKey& key, const AeadNonce& nonce,
                                             std::span<std::uint8_t> text, ByteView associated);
/// `aead_decrypt` without a second buffer: `text`, the ciphertext and its tag, becomes the plaintext. False
/// when the tag is missing or does not authenticate; the ciphertext may then be lost.
bool aead_decrypt_in_place(const AeadKey& key, const AeadNonce& nonce, SecretBytes& text,
                           ByteView associated);

}  // namespace platform
