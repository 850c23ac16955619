// Every place under the user's home folder that the wallet uses. The layout is the same on all platforms.
// A result is empty when there is no home folder.
#pragma once

#include <optional>

#include "platform/files.h"

namespace brimlet {
using platform::Path;
}

namespace brimlet::folders {

/// Holds the wallet files. Without a home folder it lies in the current one.
Path wallets();
/// Holds the settings file.
std::optional<Path> configuration();
std::optional<Path> logs();

/// Where other software of the protocol keeps the Sapling parameter files.
std::optional<Path> shared_params();
/// Where the wallet stores the parameter files that it downloads.
std::optional<Path> downloaded_params();

/// The cookie file of a node on this computer.
std::optional<Path> node_cookie();

}  // namespace brimlet::folders
