/*
 * Reads the two Sapling parameter files from the build's folder, parses them once per process, and
 * can link them into a wallet's home so that the wallet finds them in place.
 */
#include "tests/support/sapling_parameters.h"

#include "tests/support/results.h"
#include "tests/support/sandbox.h"

namespace test {
namespace {

constexpr const char* SPEND_FILE = "sapling-spend.params";
constexpr const char* OUTPUT_FILE = "sapling-output.params";

zcash::SaplingParameters read_parameters() {
  const std::string spend = read_text(sapling_parameters_folder() / SPEND_FILE);
  const std::string output = read_text(sapling_parameters_folder() / OUTPUT_FILE);
  return must(zcash::SaplingParameters::parse(platform::bytes_of(spend), platform::bytes_of(output)));
}

}  // namespace

std::filesystem::path sapling_parameters_folder() { return SAPLING_PARAMETERS_FOLDER; }

void install_sapling_parameters(const std::filesystem::path& home) {
  const auto folder = home / "Library/Application Support/brimlet-wallet/params";
  std::filesystem::create_directories(folder);
  // Entries already present are kept, so a second call for the same home does not fail on them.
  for (const char* file : {SPEND_FILE, OUTPUT_FILE})
    if (!std::filesystem::exists(folder / file))
      std::filesystem::create_symlink(sapling_parameters_folder() / file, folder / file);
}

const zcash::SaplingParameters& sapling_parameters() {
  // Initialised on the first call, even with several threads calling. If reading throws, the next
  // call tries again.
  static const zcash::SaplingParameters PARAMETERS = read_parameters();
  return PARAMETERS;
}

}  // namespace test
