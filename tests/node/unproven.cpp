/*
 * Makes shielded transactions without real proofs, for a node that does not need them. Payments
 * become outputs that their recipients can find, while foreign outputs are filler that belongs to
 * nobody. Both go through `assemble`, where the output type picks the Sapling or the Orchard form.
 */
#include "tests/node/unproven.h"

#include "platform/crypto/random.h"

namespace test {
namespace {

using zcash::Bytes32;

// The size of an Orchard proof.
constexpr std::size_t PROOF_BASE_SIZE = 2720;
// Two actions need 2720 + 2 * 2272 = 7264 bytes.
constexpr std::size_t PROOF_SIZE_PER_ACTION = 2272;

/// So many foreign outputs are really encrypted; the others borrow their ephemeral keys.
constexpr std::size_t DISTINCT_EPHEMERAL_KEYS = 256;

/// An element of both pools' fields.
Bytes32 random_node() {
  Bytes32 node = platform::random_bytes<32>();
  // Clears the top two bits of the little-endian number. What remains is below 2^254, and so below
  // the modulus of either field.
  node.back() &= 0x3F;
  return node;
}

template <class Pool>
typename Pool::Output foreign_output() {
  // Made once per pool, on first use, because encrypting is the costly part. The key is random and
  // not kept, so no wallet finds these outputs its own.
  static const auto real = [] {
    const auto key = Pool::SpendingKey::from_seed(platform::random_bytes<32>(), 1).value();
    const zcash::Payment<Pool> payment{key.full_viewing_key().change_address()};
    return Pool::unproven_outputs(std::vector(DISTINCT_EPHEMERAL_KEYS, payment));
  }();
  auto output = real[platform::random_below(DISTINCT_EPHEMERAL_KEYS)];
  // The borrowed outputs repeat, so each copy gets a fresh commitment and, in Orchard, a fresh
  // nullifier to tell it apart.
  output.commitment = random_node();
  if constexpr (!zcash::IS_SAPLING<Pool>) output.nullifier = random_node();
  return output;
}

zcash::Transaction assemble(std::vector<zcash::SaplingOutput> outputs,
                            const std::vector<Bytes32>& nullifiers) {
  zcash::SaplingBundle bundle{.outputs = std::move(outputs)};
  for (const Bytes32& nullifier : nullifiers) bundle.spends.push_back({.nullifier = nullifier});
  return {.sapling = std::move(bundle)};
}

/// A note depends on the nullifier of its action, so each spend gets an action of its own.
zcash::Transaction assemble(std::vector<zcash::OrchardAction> actions,
                            const std::vector<Bytes32>& nullifiers) {
  // The spends go into added foreign actions; replacing the nullifier of a payment's action would
  // make its note unreadable to the recipient.
  for (const Bytes32& nullifier : nullifiers)
    actions.emplace_back(foreign_output<zcash::Orchard>()).nullifier = nullifier;
  // Sized after the loop, when the added actions are counted, and before `actions` is moved away.
  platform::Bytes proof(PROOF_BASE_SIZE + PROOF_SIZE_PER_ACTION * actions.size());
  return {.orchard = zcash::OrchardBundle{.actions = std::move(actions), .proof = std::move(proof)}};
}

}  // namespace

template <class Pool>
zcash::Transaction unproven_transaction(const std::vector<zcash::Payment<Pool>>& payments,
                                        const std::vector<Bytes32>& nullifiers) {
  return assemble(Pool::unproven_outputs(payments), nullifiers);
}

template <class Pool>
zcash::Transaction foreign_transaction(std::size_t outputs) {
  std::vector<typename Pool::Output> foreign(outputs);
  std::ranges::generate(foreign, foreign_output<Pool>);
  return assemble(std::move(foreign), {});
}

template zcash::Transaction unproven_transaction(const std::vector<zcash::Sapling::Payment>&,
                                                 const std::vector<Bytes32>&);
template zcash::Transaction unproven_transaction(const std::vector<zcash::Orchard::Payment>&,
                                                 const std::vector<Bytes32>&);
template zcash::Transaction foreign_transaction<zcash::Sapling>(std::size_t);
template zcash::Transaction foreign_transaction<zcash::Orchard>(std::size_t);

}  // namespace test
