// The real Sapling parameter files, which the build writes into its own folder.
#pragma once

#include <filesystem>

#include "zcash/pools/bundle.h"

namespace test {

/// The folder that holds "sapling-spend.params" and "sapling-output.params".
std::filesystem::path sapling_parameters_folder();

/// Links both files into the folder that a wallet whose home is `home` downloads them to.
void install_sapling_parameters(const std::filesystem::path& home);

/// The parameters, read on first use.
const zcash::SaplingParameters& sapling_parameters();

}  // namespace test
