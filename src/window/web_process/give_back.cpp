// Loaded by the web engine into each of its web content processes. The engine allocates from the C library
// there (see freed_memory.cpp), whose heaps keep the pages of what was freed. Each render of a page frees a
// document's worth of blocks, and the free room left between the blocks in use grows with every new block of
// the chain. This gives those pages back to the system now and then, as the program does for itself between
// sync passes.
#include <malloc.h>
#include <webkit2/webkit-web-extension.h>

namespace {

/// A page renders at most once a poll, every 2 s; this is a few renders, and the trim takes about a
/// millisecond.
constexpr guint SECONDS_BETWEEN = 10;

gboolean give_back_freed_pages(gpointer /*data*/) {
  malloc_trim(0);
  return G_SOURCE_CONTINUE;
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* /*extension*/) {
  g_timeout_add_seconds(SECONDS_BETWEEN, give_back_freed_pages, nullptr);
}
