// What the process holds of the system's memory.
#pragma once

namespace platform {

/// Gives the system back the pages that hold nothing but freed blocks. The program runs with the C library
/// overwriting each block as it is freed, which leaves those pages resident, and the library on its own
/// gives back only the end of a heap: without this, a heap that frees all that it takes still grows.
void give_back_freed_pages() noexcept;

}  // namespace platform
