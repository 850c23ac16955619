// A desktop without a screen, and the programs that a test starts on it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace test {

inline constexpr int SCREEN_WIDTH = 1600;
inline constexpr int SCREEN_HEIGHT = 1000;

/// Starts a program with `output` as its descriptor `output_as`. It is ended when this process ends.
pid_t spawn(std::vector<std::string> command, int output, int output_as);

/// Points DISPLAY at an Xvfb of this process's own, which lasts as long as the process: GTK cannot change
/// its display.
void use_virtual_display();

/// Runs GLib's event loop until `condition` holds; false when it has not after a very long time.
[[nodiscard]] bool eventually(const std::function<bool()>& condition);

}  // namespace test
