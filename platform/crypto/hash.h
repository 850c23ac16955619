#pragma once

#include <cstddef>

#include "platform/bytes.h"
#include "platform/secret.h"

namespace platform {

using Hash160 = ByteArray<20>;

Bytes32 sha256(ByteView bytes);
Bytes32 double_sha256(ByteView bytes);

/// RIPEMD-160 of SHA-256.
Hash160 hash160(ByteView bytes);

SecretArray<64> hmac_sha512(ByteView key, ByteView message);

/// Unkeyed BLAKE2b over bytes that arrive in pieces: `Blake2b(32, tag).update(a).update(b).finish<32>()`.
class Blake2b {
 public:
  static constexpr std::size_t MAX_DIGEST_SIZE = 64;
  static constexpr std::size_t PERSONALISATION_SIZE = 16;

  /// The personalisation is empty or has exactly 16 bytes.
  explicit Blake2b(std::size_t digest_size, ByteView personalisation = {});
  Blake2b(const Blake2b&) = default;
  Blake2b& operator=(const Blake2b&) = default;
  ~Blake2b() { wipe(state_.data(), state_.size()); }

  Blake2b& update(ByteView bytes);

  /// Ends the hash; `digest` has the size that it was started with.
  void finish(std::span<std::uint8_t> digest);

  template <std::size_t N>
  ByteArray<N> finish() {
    ByteArray<N> digest;
    finish(digest);
    return digest;
  }

 private:
  alignas(64) ByteArray<384> state_;  ///< libsodium's, kept opaque so that its header stays out of this one.
  std::size_t digest_size_;
};

}  // namespace platform
