/*
 * Fills buffers and draws bounded numbers from libsodium's generator, making sure first that it is
 * initialised.
 */
#include "platform/crypto/random.h"

#include "platform/crypto/sodium_init.h"

namespace platform {

void fill_random(std::span<std::uint8_t> target) {
  ensure_sodium();
  randombytes_buf(target.data(), target.size());
}

std::uint32_t random_below(std::uint32_t bound) {
  ensure_sodium();
  return randombytes_uniform(bound);
}

}  // namespace platform
