// The operating system's cryptographic random source.
#pragma once

#include <cstdint>

#include "platform/bytes.h"

namespace platform {

void fill_random(std::span<std::uint8_t> target);

template <std::size_t N>
ByteArray<N> random_bytes() {
  ByteArray<N> bytes;
  fill_random(bytes);
  return bytes;
}

/// One of 0 to `bound` - 1, each as likely as any other.
std::uint32_t random_below(std::uint32_t bound);

}  // namespace platform
