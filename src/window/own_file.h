#pragma once

#include <string>

#include "platform/result.h"

namespace brimlet::window {

/// The program's file, which holds this code. Not argv[0], which the caller chooses, nor /proc/self/exe,
/// which is the dynamic loader when that was started with the program's name.
platform::Result<std::string> own_file();

}  // namespace brimlet::window
