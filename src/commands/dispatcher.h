// The native end of the command bridge. It knows no toolkit: a name and JSON go in, JSON comes out.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/secret.h"

namespace brimlet::app {
struct AppState;
}

namespace brimlet::commands {

/// Secret, because one command answers with the recovery phrase.
struct Reply {
  bool ok = false;
  platform::SecretString json;  ///< The command's result, or its failure sentence as a JSON string.
  bool secret = false;          ///< From a command whose answer holds words of the recovery phrase.
};

/// Called once for each call, on any thread; it must not block.
using Respond = std::function<void(Reply)>;

class Dispatcher {
 public:
  explicit Dispatcher(std::shared_ptr<app::AppState> state);
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;
  /// Finishes and answers the calls under way, closes the wallet and waits for every thread.
  ~Dispatcher();

  /// Starts the command `name` with `arguments`, the text of a JSON object, and returns at once. Calls run
  /// side by side and may be answered in any order. An unknown name is answered too, with a failure.
  void invoke_handler(std::string_view name, platform::SecretString arguments, const Respond& respond);

  /// Ends the process with status 0 once the calls under way have finished and the wallet is closed. Unlike
  /// the destructor it gives up on a call that hangs on a slow node or a download, and so it runs no
  /// destructors, which would pull the libraries from under that call.
  [[noreturn]] void quit();

 private:
  struct Runtime;
  std::unique_ptr<Runtime> runtime_;
};

}  // namespace brimlet::commands
