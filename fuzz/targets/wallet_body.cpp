// The decrypted body of a wallet file, and the wallet that opens from it.
#include "fuzz/scene.h"
#include "fuzz/target.h"

namespace fuzz {
namespace {

using namespace brimlet;
using wallet::WalletData;

/// Opening derives every address that the wallet has handed out.
constexpr std::uint32_t MOST_ADDRESSES = 30;

std::string body_of(const WalletData& data) {
  return std::string(must(wallet::serialize_wallet_data(data)).view());
}

/// What only signing would read.
void read_notes(const sapling::SaplingState& state) {
  // Without a tip there are no notes to read, and the loops below would dereference nothing.
  if (!state.tip) return;
  std::ignore = state.anchor();
  std::ignore = state.orchard_anchor();
  for (const auto& note : state.tip->notes) std::ignore = note.note();
  for (const auto& note : state.tip->orchard_notes) std::ignore = note.note();
}

void run(std::string_view input) {
  auto data = wallet::deserialize_wallet_data(bytes_of(input));
  if (!data) return;
  // The values are compared and not the bytes, so an input may be laid out differently from what
  // the wallet writes.
  invariant(must(wallet::deserialize_wallet_data(bytes_of(body_of(*data)))) == *data,
            "what is written reads back the same");
  // Either counter above the limit ends the run after the round trip: 30 still opens, 31 does not.
  // This bounds the time one input can take.
  if (std::max(data->next_external, data->next_internal) > MOST_ADDRESSES) return;

  Scene& scene = Scene::get();
  // The input's own node settings are checked before the next line replaces them. The replacement
  // makes the opened wallet talk to the scene's node and not to a host named by the input.
  std::ignore = data->rpc.validate();
  data->rpc = scene.node.rpc_config();
  auto wallet = scene.open(*data);
  if (!wallet) return;
  wallet->local_balance();
  wallet->local_history(std::numeric_limits<std::size_t>::max());
  read_notes(*wallet->data().sapling);
  scene.exercise(*wallet);
  // The address is asked for after the advance, so it is derived from the changed state.
  std::ignore = wallet->advance_diversifier();
  std::ignore = wallet->unified_address();
}

Seeds seeds() {
  const Scene& scene = Scene::get();
  Seeds seeds{body_of(scene.fresh), body_of(scene.used)};
  for (const bool full : {true, false}) {
    // A watching wallet borrows the used wallet's sync state but has a viewing key in place of a
    // phrase, once full and once incoming only.
    WalletData watching{.network = Network::Regtest, .sapling = scene.used.sapling};
    watching.watch_only = {SecretString(viewing_key_text(full)), full ? "ufvk" : "uivk"};
    seeds.push_back(body_of(watching));
  }
  return seeds;
}

const Target TARGET(Target::Form::JsonLines, seeds, run);

}  // namespace
}  // namespace fuzz
