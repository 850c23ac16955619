/*
 * Scrambles a message in place with a four-step Feistel network, and undoes it. The message is cut
 * into two spans over the caller's own buffer, and each step XORs one of them with BLAKE2b digests
 * of the other. Running the same steps in the opposite order therefore restores the message.
 */
#include "zcash/f4jumble.h"

#include "platform/crypto/hash.h"
#include "zcash/byte_io.h"

namespace zcash {
namespace {

using platform::Blake2b;
using Half = std::span<std::uint8_t>;

constexpr std::size_t BLOCK_SIZE = Blake2b::MAX_DIGEST_SIZE;
constexpr std::size_t MIN_SIZE = 48;
// One block on the left and at most 0x10000 on the right, so that a block's number fits in 16
// bits: 64 * 65537 = 4194368.
constexpr std::size_t MAX_SIZE = BLOCK_SIZE * (0x10000 + 1);

/// XORs the first `target.size()` bytes of a digest of `source` into `target`.
void mask(Half target, ByteView source, std::size_t digest_size, std::string_view tag, std::uint8_t round,
          std::uint16_t block) {
  SecretArray<BLOCK_SIZE> digest;
  Blake2b(digest_size, ByteWriter().write(platform::bytes_of(tag), round, block).bytes())
      .update(source)
      .finish({digest.data(), digest_size});
  // Needs `target.size() <= digest_size`. A last block of 8 bytes uses the first 8 of its 64
  // digest bytes.
  for (std::size_t at = 0; at < target.size(); ++at) target[at] ^= digest.data()[at];
}

/// The two halves of a Feistel network. Each of its steps is its own inverse.
struct Halves {
  Half left;
  Half right;

  static Result<Halves> of(Half message) {
    if (message.size() < MIN_SIZE || message.size() > MAX_SIZE)
      return fail(Error{"F4Jumble takes 48 to 4194368 bytes"});
    // 49 bytes are cut into 24 and 25, and 200 into 64 and 136, whose blocks have 64, 64 and 8.
    const std::size_t middle = std::min(BLOCK_SIZE, message.size() / 2);
    return Halves{message.first(middle), message.subspan(middle)};
  }

  void mask_left(std::uint8_t round) const { mask(left, right, left.size(), "UA_F4Jumble_H", round, 0); }

  void mask_right(std::uint8_t round) const {
    for (std::size_t at = 0; at < right.size(); at += BLOCK_SIZE) {
      const Half block = right.subspan(at, std::min(BLOCK_SIZE, right.size() - at));
      mask(block, left, BLOCK_SIZE, "UA_F4Jumble_G", round, static_cast<std::uint16_t>(at / BLOCK_SIZE));
    }
  }
};

}  // namespace

Result<void> f4jumble(std::span<std::uint8_t> message) {
  const Halves halves = TRY(Halves::of(message));
  halves.mask_right(0);
  halves.mask_left(0);
  halves.mask_right(1);
  halves.mask_left(1);
  return {};
}

Result<void> f4jumble_inverse(std::span<std::uint8_t> message) {
  const Halves halves = TRY(Halves::of(message));
  halves.mask_left(1);
  halves.mask_right(1);
  halves.mask_left(0);
  halves.mask_right(0);
  return {};
}

}  // namespace zcash
