// The window tests run the real window, in a process that starts as the program's does.
#include <gmock/gmock.h>

#include <cstdio>

#include "src/window/window.h"

int main(int argc, char** argv) {
  if (const auto wiped = brimlet::window::wipe_freed_memory(argv); !wiped)
    std::fprintf(stderr, "freed memory is not wiped: %s\n", wiped.error().message.c_str());
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
