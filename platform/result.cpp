#include "platform/result.h"

#include <fmt/core.h>

#include <cerrno>
#include <system_error>

namespace platform {

IoError IoError::from_os(int os_code) {
  return {fmt::format("{} (os error {})", std::generic_category().message(os_code), os_code), os_code};
}

IoError IoError::last() { return from_os(errno); }

}  // namespace platform
