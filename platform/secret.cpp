#include "platform/secret.h"

#include <alloca.h>
#include <pthread.h>
#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace platform {
namespace {

/// Left as it is at the far end of the stack, for the wipe's own calls and a signal handler's frame.
constexpr std::size_t STACK_MARGIN = 64 * 1024;

/// The lowest address of the calling thread's stack, when the system tells it.
std::optional<std::uintptr_t> stack_bottom() noexcept {
#ifdef __APPLE__
  const pthread_t self = pthread_self();
  return reinterpret_cast<std::uintptr_t>(pthread_get_stackaddr_np(self)) - pthread_get_stacksize_np(self);
#else
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return std::nullopt;
  void* bottom = nullptr;
  std::size_t size = 0;
  const bool known = pthread_attr_getstack(&attributes, &bottom, &size) == 0;
  pthread_attr_destroy(&attributes);
  if (!known) return std::nullopt;
  return reinterpret_cast<std::uintptr_t>(bottom);
#endif
}

}  // namespace

void wipe(void* memory, std::size_t size) noexcept { sodium_memzero(memory, size); }

// Not inlined, so that its frame lies below the caller's, where the frames of the caller's callees lay. A
// thread's stack may be smaller than `STACK_WIPED`: by default a macOS thread has 512 KiB in all.
[[gnu::noinline]] void wipe_used_stack() noexcept {
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  const std::optional<std::uintptr_t> bottom = stack_bottom();
  if (!bottom || here < *bottom + STACK_MARGIN) return;
  const std::size_t size = std::min(STACK_WIPED, here - *bottom - STACK_MARGIN);
  sodium_memzero(alloca(size), size);
}

bool constant_time_equal(ByteView a, ByteView b) noexcept {
  return a.size() == b.size() && (a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0);
}

}  // namespace platform
