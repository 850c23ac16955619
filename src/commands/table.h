#pragma once

#include <functional>
#include <string_view>

#include "src/app/sentences.h"

namespace brimlet::app {
struct AppState;
}

namespace brimlet::commands {

enum class Runs : std::uint8_t {
  Inline,  ///< Takes only short-lived locks.
  Pool,    ///< May wait for the wallet, a sync pass or the node.
};

struct Command {
  std::string_view name;
  Runs runs;
  /// Reads the arguments from the text of a JSON object, runs the command and writes its result as JSON.
  std::function<Outcome<SecretString>(app::AppState&, std::string_view arguments)> call;
  /// The answer holds words of the recovery phrase.
  bool answers_secret = false;
};

/// Null unless `name` is a command's, byte for byte.
const Command* find_command(std::string_view name);

}  // namespace brimlet::commands
