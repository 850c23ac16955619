// Authenticated encryption with XChaCha20-Poly1305.
#pragma once

#include <optional>

#include "platform/bytes.h"
#include "platform/secret.h"

namespace platform {

using AeadKey = SecretArray<32>;
using AeadNonce = ByteArray<24>;

/// The ciphertext, followed by a tag of 16 bytes that also covers `associated`. Nothing when the cipher
/// refuses the plaintext, which only one beyond its limit makes it do: one so large that the tag would not
/// fit after it in memory.
std::optional<Bytes> aead_encrypt(const AeadKey& key, const AeadNonce& nonce, ByteView plaintext,
                                  ByteView associated);

/// Nothing when the tag is missing or does not authenticate.
std::optional<SecretBytes> aead_decrypt(const AeadKey& key, const AeadNonce& nonce, ByteView ciphertext,
                                        ByteView associated);

}  // namespace platform
