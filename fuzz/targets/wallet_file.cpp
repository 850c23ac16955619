// The wallet file's envelope.
#include "fuzz/target.h"
#include "tests/wallet/wallet/fixture.h"

namespace fuzz {
namespace {

using namespace brimlet;

// Both seeds hold exactly this, so `run` can demand it of any file that still opens.
const wallet::WalletData DATA{.network = Network::Regtest};

// Built on first use and then shared, so the seeds are written under the same passphrase that
// `run` reads with.
test::Computer& computer() {
  static test::Computer computer;
  return computer;
}

void run(std::string_view input) {
  static const Path PATH = computer().new_path();
  std::filesystem::remove(PATH);  // Some file systems flush a file that is overwritten.
  test::write_text(PATH, input);
  const auto file = storage::read_encrypted_versioned(PATH, computer().passphrase);
  // Refusal is an accepted outcome for a changed file; only a file that opens with other contents
  // fails.
  if (!file) return;
  invariant(file->network == DATA.network && must(wallet::deserialize_wallet_data(file->body)) == DATA,
            "no edit without the passphrase changes what a file holds");
}

Seeds seeds() {
  return {test::read_text(computer().write(DATA, 1)), test::read_text(computer().write(DATA))};
}

const Target TARGET(Target::Form::JsonLines, seeds, run);

}  // namespace
}  // namespace fuzz
