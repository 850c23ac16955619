// The desktop program's start-up.
#include <fmt/core.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "build_settings.h"
#include "platform/text.h"
#include "src/app/log.h"
#include "src/app/panic_hook.h"
#include "src/app/setup.h"
#include "src/commands/dispatcher.h"
#include "src/window/window.h"

namespace brimlet::app {
namespace {

// Shown when the runtime query fails, in place of the query's own error, which goes to the log.
constexpr std::string_view MISSING_RUNTIME =
    "Brimlet Wallet needs the Microsoft Edge WebView2 Runtime, which is not installed on this PC.\n"
    "\n"
    "Install the \"Evergreen Standalone Installer\" (x64) from\n"
    "https://developer.microsoft.com/microsoft-edge/webview2/\n"
    "then start the wallet again.";

void fatal_message(std::string_view message) {
  std::fputs(fmt::format("Brimlet Wallet: {}\n", message).c_str(), stderr);
}

// Adds the environment variables that influence which runtime is used, so that the log explains an
// unexpected choice. Unset ones are left out, and bytes that are not valid UTF-8 are tolerated.
std::string webview_diagnostics() {
  std::string text = "loader: not loaded; registry runtime: none";
  for (const char* name : {"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", "WEBVIEW2_RELEASE_CHANNEL_PREFERENCE"}) {
    if (const char* value = std::getenv(name))
      text += fmt::format("; {}={}", name, platform::utf8_lossy(value));
  }
  return text;
}

// Falls back to a general description when there is no log folder to name, so the failure message
// always reads as a sentence.
std::string log_location() {
  const auto& folder = gui_log_dir();
  return folder ? (*folder / LOG_FILE_NAME).string() : "the wallet's logs folder";
}

// Logs the outcome either way, but addresses the user only on failure. The caller must stop on
// false, before any state is set up or a window opened.
bool check_webview_runtime() {
  const auto version = window::runtime_version();
  if (version) {
    log_line(Level::Info, fmt::format("WebView2 runtime {}; {}", *version, webview_diagnostics()));
  } else {
    log_line(Level::Error,
             fmt::format("WebView2 runtime query failed ({}) and the registry lists no runtime; {}",
                         version.error().message, webview_diagnostics()));
    fatal_message(MISSING_RUNTIME);
  }
  return version.has_value();
}

/// Returns only when the application cannot be built; else the process ends when the user closes the window.
platform::Result<void> run_application() {
  auto state = TRY(setup());
  // Declared before the window, whose handler holds a plain pointer to it: the dispatcher must
  // exist until the window is gone, also when opening fails.
  commands::Dispatcher dispatcher(std::move(state));
  auto window = TRY(window::open(std::bind_front(&commands::Dispatcher::invoke_handler, &dispatcher)));
  window->run();
  window.reset();  // First, because a payment that is under way is finished before the process ends.
  dispatcher.quit();
}

int main(char** argv) {
  const auto wiped = window::wipe_freed_memory(argv);
  install_panic_hook();
  log_line(Level::Info, fmt::format("start v{} ({} {})", build_settings::VERSION,
                                    build_settings::OPERATING_SYSTEM, build_settings::ARCHITECTURE));
  // Held back until after the start line, so the log of a run opens with its version. A failed
  // wipe is reported but does not stop the program.
  if (!wiped) log_line(Level::Error, fmt::format("freed memory is not wiped: {}", wiped.error().message));
  if (!check_webview_runtime()) return EXIT_FAILURE;

  // Reads the error without testing for success, which is sound only because run_application
  // returns solely on failure.
  const std::string failure = run_application().error().message;
  log_line(Level::Error, fmt::format("startup failed: {}", failure));
  fatal_message(
      fmt::format("Brimlet Wallet could not start:\n\n{}\n\nDetails are in {}", failure, log_location()));
  return EXIT_FAILURE;
}

}  // namespace
}  // namespace brimlet::app

int main(int /*argc*/, char** argv) { return brimlet::app::main(argv); }
