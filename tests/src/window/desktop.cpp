#include "tests/src/window/desktop.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <glib.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>

#include "platform/panic.h"

namespace test {
namespace {

/// Enough for the first Orchard proof of a process on two busy cores.
constexpr std::chrono::minutes PATIENCE{3};

std::string start_xvfb() {
  constexpr int NUMBER_DESCRIPTOR = 100;
  int ends[2];
  platform::invariant(pipe2(ends, O_CLOEXEC) == 0, "no pipe");
  spawn({"Xvfb", "-displayfd", std::to_string(NUMBER_DESCRIPTOR), "-nolisten", "tcp", "-noreset", "-screen",
         "0", fmt::format("{}x{}x24", SCREEN_WIDTH, SCREEN_HEIGHT)},
        ends[1], NUMBER_DESCRIPTOR);
  close(ends[1]);

  // It writes the number of the display that it found free once it accepts clients.
  std::string display = ":";
  for (char digit = 0; read(ends[0], &digit, 1) == 1 && digit != '\n';) display += digit;
  close(ends[0]);
  platform::invariant(display != ":", "Xvfb did not start");
  return display;
}

}  // namespace

pid_t spawn(std::vector<std::string> command, int output, int output_as) {
  std::vector<char*> arguments;
  for (std::string& word : command) arguments.push_back(word.data());
  arguments.push_back(nullptr);

  const pid_t child = fork();
  platform::invariant(child >= 0, "cannot fork");
  if (child > 0) return child;
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  dup2(output, output_as);
  execvp(arguments[0], arguments.data());
  _exit(EXIT_FAILURE);
}

void use_virtual_display() {
  static const std::string display = start_xvfb();
  setenv("DISPLAY", display.c_str(), 1);
  // Keeps away from the real desktop, its accessibility service and its settings.
  setenv("GDK_BACKEND", "x11", 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

bool eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!g_main_context_pending(nullptr)) g_usleep(10'000);
    while (g_main_context_iteration(nullptr, FALSE)) continue;
  }
  return true;
}

}  // namespace test
