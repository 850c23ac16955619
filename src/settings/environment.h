// The environment variables that configure the program. An empty value counts as set.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace brimlet::settings {

/// The folder of the settings file and of the log folder.
inline constexpr const char* CONFIG_DIR_VARIABLE = "BRIMLET_GUI_CONFIG_DIR";
/// The folder of the wallet files.
inline constexpr const char* WALLET_DIR_VARIABLE = "BRIMLET_GUI_WALLET_DIR";
/// Replaces the address of the public node on Mainnet and Testnet.
inline constexpr const char* PUBLIC_NODE_VARIABLE = "BRIMLET_GUI_PUBLIC_NODE_URL";

inline std::optional<std::string> environment(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr) return std::nullopt;
  return value;
}

}  // namespace brimlet::settings
