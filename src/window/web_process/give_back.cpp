// Loaded by the web engine into each of its web content processes. The engine allocates from the C library
// there (see freed_memory.cpp), which overwrites each block that is freed, so the pages of what a render let
// go of stay resident in the heap until they are given back. This gives them back now and then, as the
// program does for itself between sync passes.
#include <malloc.h>
#include <webkit2/webkit-web-extension.h>

namespace {

/// A few polls of a page, which renders at most once a poll.
constexpr guint SECONDS_BETWEEN = 10;

gboolean give_back_freed_pages(gpointer /*data*/) {
  malloc_trim(0);
  return G_SOURCE_CONTINUE;
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* /*extension*/) {
  g_timeout_add_seconds(SECONDS_BETWEEN, give_back_freed_pages, nullptr);
}
