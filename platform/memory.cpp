#include "platform/memory.h"

#include <malloc.h>

namespace platform {

void give_back_freed_pages() noexcept { malloc_trim(0); }

}  // namespace platform
