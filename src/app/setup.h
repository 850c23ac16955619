#pragma once

#include <memory>
#include <string_view>

#include "platform/clock.h"
#include "platform/result.h"

namespace brimlet::app {

struct AppState;

/// The application's reverse-DNS identifier, which also names its per-user configuration folder.
inline constexpr std::string_view APPLICATION_ID = "org.brimlet.wallet";

/// Resolves the folders, reads the settings and builds the shared state, with no wallet open. Fails only when
/// there is no configuration folder.
platform::Result<std::shared_ptr<AppState>> setup(platform::Clock& clock = platform::system_clock());

}  // namespace brimlet::app
