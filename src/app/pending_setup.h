#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "wallet/error.h"
#include "wallet/folders.h"

namespace brimlet::app {

/// The open wallet's recovery phrase, from its creation until the user has shown that it is written down.
struct PendingSetup {
  /// The wallet's file. The settings may name another network by the time it is checked or discarded.
  Path path;
  std::vector<SecretString> words;
  /// The positions last asked for, ascending from 0. Every answer uses them up.
  std::optional<std::vector<std::size_t>> challenge;
  bool revealed = false;
  bool new_wallet = false;  ///< Created in this run: only then may discarding delete the file.
};

}  // namespace brimlet::app
