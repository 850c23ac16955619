#include "platform/secret.h"

#include <sodium.h>

#include <array>

namespace platform {

void wipe(void* memory, std::size_t size) noexcept { sodium_memzero(memory, size); }

// Not inlined, so that its frame lies below the caller's, where the frames of the caller's callees lay.
[[gnu::noinline]] void wipe_used_stack() noexcept {
  std::array<std::uint8_t, STACK_WIPED> below;
  sodium_memzero(below.data(), below.size());
}

bool constant_time_equal(ByteView a, ByteView b) noexcept {
  return a.size() == b.size() && (a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0);
}

}  // namespace platform
