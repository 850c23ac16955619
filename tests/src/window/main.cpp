// The window tests run the real window, in a process that starts as the program's does.
#include <gmock/gmock.h>

#include "src/window/window.h"

int main(int argc, char** argv) {
  brimlet::window::wipe_freed_memory(argv);
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
