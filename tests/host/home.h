#pragma once

#include <unistd.h>

#include "tests/support/sandbox.h"

namespace test {

/// An empty computer for the program to run on, here and in child processes: its own home, settings and
/// wallet folders, the Sapling parameters at hand, and a public node that is a closed port on the loopback
/// address.
class Home {
 public:
  Home();

  const std::filesystem::path& path() const { return folder_.path(); }
  std::filesystem::path config_dir() const { return folder_ / "config"; }
  std::filesystem::path settings_file() const { return config_dir() / "gui-settings.json"; }
  std::filesystem::path wallet_dir() const { return folder_ / "wallets"; }
  std::filesystem::path wallet_file(const std::string& network = "regtest") const {
    return wallet_dir() / (network + ".wallet");
  }

  /// What child processes have logged, without the time stamps.
  std::string log() const;

  /// Makes every save of the settings by process `saver`, this one unless named, fail even for root; or lets
  /// them succeed again.
  void block_settings(bool blocked, pid_t saver = getpid()) const;

 private:
  TempDir folder_;
  ScopedEnv home_{"HOME", folder_.path()};
  ScopedEnv config_dir_{"BRIMLET_GUI_CONFIG_DIR", config_dir()};
  ScopedEnv wallet_dir_{"BRIMLET_GUI_WALLET_DIR", wallet_dir()};
  ScopedEnv public_node_{"BRIMLET_GUI_PUBLIC_NODE_URL", "http://127.0.0.1:1"};
};

/// The log file of this very process, removed if it was there. A process settles its log folder once, so this
/// one outlasts every Home; call it before anything is logged.
std::filesystem::path fresh_own_log();

}  // namespace test
