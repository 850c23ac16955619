// The program's one window. A platform defines the functions of this header; gtk_window.cpp and
// freed_memory.cpp do so with GTK and WebKitGTK, and the latter also takes over how GIO launches programs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "platform/secret.h"
#include "src/commands/dispatcher.h"

namespace brimlet::window {

/// In logical pixels.
struct Size {
  int width;
  int height;
};

inline constexpr const char* TITLE = "Brimlet Wallet (beta)";
inline constexpr Size OPENING_SIZE = {1280, 800};
inline constexpr Size MINIMUM_SIZE = {960, 640};
inline constexpr std::string_view START_PAGE = "/index.html";

/// Takes a page's call, on the main thread, and must not block.
using CallHandler =
    std::function<void(std::string_view command, platform::SecretString arguments, commands::Respond)>;

/// A web view that shows the assets of assets.h and nothing else, runs bridge.js in each page, keeps nothing
/// on disk and has no developer tools. It belongs to the main thread, and closes when it is destroyed.
class Window {
 public:
  virtual ~Window() = default;

  /// Runs the event loop until the user closes the window.
  virtual void run() = 0;
};

/// To be called first in `main`, before another thread starts. What the web engine lets go of keeps what it
/// held, such as the text of a field at each key typed into it, so this starts the program again, once, with
/// the C library overwriting each block that is freed and the engine allocating from it. The program started
/// again keeps those settings out of its own environment and gives them only to the engine's processes; when
/// it cannot start again, the environment is left as it was and the failure says why.
platform::Result<void> wipe_freed_memory(char** argv);

/// The version of the library behind the web view.
platform::Result<std::string> runtime_version();

/// Opens the window, centred, on the start page. Fails when there is no display.
platform::Result<std::unique_ptr<Window>> open(CallHandler handler);

}  // namespace brimlet::window
