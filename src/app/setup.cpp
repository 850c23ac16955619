/*
 * Picks the settings folder, builds the shared state around it and loads the settings into that
 * state.
 */
#include "src/app/setup.h"

#include <fmt/core.h>

#include "src/app/log.h"
#include "src/app/state.h"
#include "src/settings/environment.h"

namespace brimlet::app {
namespace {

Outcome<Path> find_settings_dir() {
  // The override is looked at first, so with it set the missing home folder cannot make setup
  // fail.
  if (const auto folder = settings::environment(settings::CONFIG_DIR_VARIABLE)) {
    log_line(Level::Info, fmt::format("settings folder overridden by {}", settings::CONFIG_DIR_VARIABLE));
    return *folder;
  }
  return TRY_OR(folders::configuration(), platform::Error{"there is no home folder to keep the settings in"});
}

}  // namespace

Outcome<std::shared_ptr<AppState>> setup(platform::Clock& clock) {
  const Path settings_dir = TRY(find_settings_dir());
  auto state =
      std::make_shared<AppState>(clock, settings_dir, settings::environment(settings::WALLET_DIR_VARIABLE));
  // Swaps in the loaded settings whole, under their own lock.
  state->settings.replace(settings::load_settings(settings_dir));
  return state;
}

}  // namespace brimlet::app
