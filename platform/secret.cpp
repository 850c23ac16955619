#include "platform/secret.h"

#include <sodium.h>

namespace platform {

void wipe(void* memory, std::size_t size) noexcept { sodium_memzero(memory, size); }

bool constant_time_equal(ByteView a, ByteView b) noexcept {
  return a.size() == b.size() && (a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0);
}

}  // namespace platform
