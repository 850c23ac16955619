/*
 * Derives the wallet's folders and the path of the node's cookie from the home folder, creating
 * none of them. Without a home folder the optional results are empty.
 */
#include "wallet/folders.h"

namespace brimlet::folders {
namespace {

namespace fs = std::filesystem;
using platform::path_exists;

constexpr const char* OWN_FOLDER = "brimlet-wallet";

// Passes a missing folder on, so calls can be nested without a check at each step.
std::optional<Path> below(const std::optional<Path>& folder, const Path& relative) {
  if (!folder) return std::nullopt;
  return *folder / relative;
}

std::optional<Path> application_data() {
  return below(platform::home_folder(), "Library/Application Support");
}

std::optional<Path> own_data() { return below(application_data(), OWN_FOLDER); }

bool holds_mainnet_data(const Path& node_folder) {
  // With an error code, a missing or unreadable folder ends the loop instead of throwing, and the
  // peers file then decides.
  std::error_code unlistable;
  for (fs::directory_iterator entry(node_folder / "state", unlistable), end; entry != end;
       entry.increment(unlistable)) {
    if (path_exists(entry->path() / "mainnet")) return true;
  }
  return path_exists(node_folder / "network" / "mainnet.peers");
}

/// The second folder serves only when the node's own is missing, and never when it holds mainnet data.
Path node_folder(const Path& caches) {
  Path own = caches / "brimletd";
  Path other = caches / "zebra";
  std::error_code ignored;
  const bool use_other = !path_exists(own) && fs::is_directory(other, ignored) && !holds_mainnet_data(other);
  return use_other ? other : own;
}

}  // namespace

// Without a home folder this falls back to a path relative to the current directory.
Path wallets() { return application_data().value_or(".") / OWN_FOLDER; }

std::optional<Path> configuration() { return own_data(); }

std::optional<Path> logs() { return below(own_data(), "logs"); }

std::optional<Path> shared_params() { return below(application_data(), "ZcashParams"); }

std::optional<Path> downloaded_params() { return below(own_data(), "params"); }

std::optional<Path> node_cookie() {
  const std::optional<Path> caches = below(platform::home_folder(), "Library/Caches");
  if (!caches) return std::nullopt;
  // The path is returned whether or not the cookie exists.
  return node_folder(*caches) / ".cookie";
}

}  // namespace brimlet::folders
