// A raw block, applied to the scan of a wallet that holds notes.
#include "fuzz/scene.h"
#include "fuzz/target.h"
#include "platform/codec/hex.h"
#include "tests/node/unproven.h"
#include "wallet/sapling/context.h"

namespace fuzz {
namespace {

using namespace brimlet;

// Spent notes are skipped before their witness is read, so only an unspent note has to lead to the
// anchor.
void check_witnesses(const auto& notes, const Bytes32& anchor) {
  for (const auto& note : notes)
    invariant(note.spent_in || must(note.read_witness()).root() == anchor, "a witness leads to the anchor");
}

void run(std::string_view input) {
  const auto block = sapling::parse_block(bytes_of(input));
  if (!block) return;

  const Scene& scene = Scene::get();
  // Scanning changes the state, so it works on a copy and the next input starts from the same
  // notes.
  sapling::SaplingState state = *scene.used.sapling;
  auto context = must(sapling::ScanContext::resume(*state.tip, scene.keys));
  const sapling::OpenedOutputs opened = sapling::trial_decrypt({&*block, 1}, scene.keys);
  // A block that parses must also scan: an error here is a finding, unlike one from the parser.
  must(sapling::scan_block(context, Network::Regtest, scene.keys, *block, opened));
  sapling::checkpoint(context, state);

  const sapling::ScanPoint& before = state.history.back();
  if (state.tip->tree != before.tree) check_witnesses(state.tip->notes, must(state.anchor()));
  if (state.tip->orchard_tree != before.orchard_tree)
    check_witnesses(state.tip->orchard_notes, must(state.orchard_anchor()));
}

// Mines on a node of its own, which leaves the scene's chain alone. The transaction carries the
// nullifier of one of the wallet's notes, so scanning the block meets a spend of that note.
template <class Pool>
std::string block_that_spends(const auto& note) {
  const auto payee = Scene::get().keys.of<Pool>().full()->change_address();
  test::TestNode node({.nu1 = 1});
  node.inject(
      test::unproven_transaction<Pool>({{payee, 1}}, {platform::from_hex<32>(note.nullifier).value()}));
  node.mine();
  return string_of(node.raw_block(1));
}

Seeds seeds() {
  const Scene& scene = Scene::get();
  const sapling::ScanPoint& tip = *scene.used.sapling->tip;
  Seeds seeds{block_that_spends<zcash::Sapling>(tip.notes.at(0)),
              block_that_spends<zcash::Orchard>(tip.orchard_notes.at(0))};
  // The node has forked since these records were made, so the blocks at the top come from the new
  // branch.
  for (std::uint32_t height = 0; height <= tip.height; ++height)
    seeds.push_back(string_of(scene.node.raw_block(height)));
  return seeds;
}

const Target TARGET(Target::Form::Bytes, seeds, run);

}  // namespace
}  // namespace fuzz
