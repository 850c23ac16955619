#pragma once

#include <memory>

#include "platform/clock.h"
#include "platform/result.h"

namespace brimlet::app {

struct AppState;

/// Resolves the folders, reads the settings and builds the shared state, with no wallet open. Fails only when
/// there is no configuration folder.
platform::Result<std::shared_ptr<AppState>> setup(platform::Clock& clock = platform::system_clock());

}  // namespace brimlet::app
