#include "src/worker/proving_key.h"

#include <fmt/core.h>

#include <mutex>
#include <system_error>
#include <thread>

#include "src/app/log.h"
#include "src/app/panic_hook.h"
#include "wallet/params.h"
#include "zcash/pools/bundle.h"

namespace brimlet::worker {
namespace {

struct Build {
  std::mutex mutex;
  bool started = false;
  std::optional<std::shared_future<bool>> result;
};

Build& the_build() {
  static Build build;
  return build;
}

/// A wallet that cannot pay, or cannot pay in Orchard yet, would hold the key for nothing.
bool could_prove_in_orchard(const wallet::Wallet& wallet) {
  return wallet.era().orchard_open() && !wallet.data().watch_only && wallet.local_balance().total > 0;
}

bool build(std::uint32_t branch_id) {
  app::name_this_thread("proving-key");
  const auto built = zcash::build_orchard_proving_key(branch_id);
  // Not lost: the first payment tries again and reports its own failure.
  if (!built) app::log_line(app::Level::Error, fmt::format("Orchard proving key: {}", built.error().message));
  return built.value_or(false);
}

}  // namespace

void build_proving_key_ahead(const wallet::Wallet& wallet) {
  Build& ahead = the_build();
  const std::scoped_lock lock(ahead.mutex);
  if (ahead.started || !could_prove_in_orchard(wallet)) return;
  ahead.started = true;

  const wallet::Era era = wallet.era();
  const std::uint32_t branch_id = consensus_id(params::branch_id_for(era.network, era.next_block));
  std::packaged_task<bool()> task([branch_id] { return build(branch_id); });
  ahead.result = task.get_future().share();
  try {
    // Detached, since the key lives as long as the process anyway.
    std::thread(std::move(task)).detach();
  } catch (const std::system_error&) {
    ahead.result.reset();  // Then the first payment builds the key, as it would have done anyway.
  }
}

std::optional<std::shared_future<bool>> proving_key_build() {
  Build& ahead = the_build();
  const std::scoped_lock lock(ahead.mutex);
  return ahead.result;
}

}  // namespace brimlet::worker
