/*
 * Carries bundles between the C++ types and the crate's flat ones. A builder is created for an
 * anchor, given spends and outputs, and then asked to prove and to sign; its state stays with the
 * crate behind a pointer, and both of the last steps return a new bundle made by `bundle_of`.
 * Verifying goes the other way: `common_parts` flattens what the pools share, and each
 * `verify_bundle` adds its pool's anchor and proofs. Errors of the crate come back as failed
 * results.
 */
#include "zcash/pools/bundle.h"

#include "zcash/pools/bridge.h"

namespace zcash {

using namespace bridge;

namespace {

/// Frees what came out of a `rust::Box`.
template <class T>
void drop(T* owned) {
  // The temporary Box takes ownership back and frees the value at the end of this statement, so a
  // pointer may come here only once.
  rust::Box<T>::from_raw(owned);
}

// Cuts the first proof off `proofs`, which then starts at the next one. At least one whole proof
// must be left.
GrothProof take_proof(ByteView& proofs) {
  const ByteView proof = proofs.first(sizeof(GrothProof));
  proofs = proofs.subspan(proof.size());
  return platform::to_array<sizeof(GrothProof)>(proof).value();
}

template <class Pool>
typename Pool::Bundle bundle_of(const ffi::Bundle& raw);

template <>
SaplingBundle bundle_of<Sapling>(const ffi::Bundle& raw) {
  SaplingBundle bundle{.value_balance = raw.value_balance, .binding_signature = raw.binding_signature};
  ByteView proofs(raw.proofs.data(), raw.proofs.size());
  // The proofs lie end to end, those of the spends first, so the two loops must keep this order.
  // With 1 spend and 2 outputs, the outputs take the second and the third proof. The one anchor of
  // the raw bundle is copied into each spend.
  for (const ffi::Spend& spend : raw.spends)
    bundle.spends.push_back(
        {spend.cv, raw.anchor, spend.nullifier, spend.rk, take_proof(proofs), spend.signature});
  for (const ffi::Output& output : raw.outputs)
    bundle.outputs.emplace_back(output_of<Sapling>(output)).proof = take_proof(proofs);
  return bundle;
}

template <>
OrchardBundle bundle_of<Orchard>(const ffi::Bundle& raw) {
  OrchardBundle bundle{.flags = raw.flags,
                       .value_balance = raw.value_balance,
                       .anchor = raw.anchor,
                       .proof = Bytes(raw.proofs.begin(), raw.proofs.end()),
                       .binding_signature = raw.binding_signature};
  // An action is split over two lists: the output at `i` brings the encrypted note and the
  // nullifier, the spend at `i` the key and signature.
  for (std::size_t i = 0; i < raw.outputs.size(); ++i) {
    OrchardAction& action = bundle.actions.emplace_back(output_of<Orchard>(raw.outputs[i]));
    action.rk = raw.spends.at(i).rk;
    action.signature = raw.spends.at(i).signature;
  }
  return bundle;
}

/// What both pools' bundles have.
template <class Pool>
ffi::Bundle common_parts(const typename Pool::Bundle& bundle) {
  ffi::Bundle raw{.value_balance = bundle.value_balance, .binding_signature = bundle.binding_signature};
  // In Orchard both loops walk the same actions, so each gives a raw spend and a raw output at the
  // same index.
  for (const auto& spend : Pool::spends(bundle))
    raw.spends.push_back({spend.cv, spend.nullifier, spend.rk, spend.signature});
  for (const auto& output : Pool::outputs(bundle)) raw.outputs.push_back(to_ffi(output));
  return raw;
}

void add_proof(ffi::Bundle& raw, ByteView proof) {
  for (const std::uint8_t byte : proof) raw.proofs.push_back(byte);
}

}  // namespace

Result<SaplingParameters> SaplingParameters::parse(ByteView spend, ByteView output) {
  auto keys = TRY(attempt([&] { return ffi::read_parameters(slice(spend), slice(output)); }));
  // `into_raw` gives up the Box, and `drop` becomes the deleter, so the keys are freed when the
  // last copy of the parameters goes.
  return SaplingParameters({keys.into_raw(), drop<ffi::Parameters>});
}

template <class Pool>
Result<BundleBuilder<Pool>> BundleBuilder<Pool>::create(std::uint32_t branch_id, const TreeNode& anchor) {
  auto state = TRY(attempt([&] { return ffi::new_bundle_builder(POOL<Pool>, branch_id, anchor); }));
  return BundleBuilder({state.into_raw(), drop<ffi::BundleBuilder>});
}

template <class Pool>
Result<void> BundleBuilder<Pool>::add_spend(const SpendingKey<Pool>& key, const typename Pool::Note& note,
                                            const MerklePath& path) {
  return attempt(
      [&] { state_->add_spend(slice(key.bytes()), to_ffi(note), {path.position, path.siblings}); });
}

template <class Pool>
Result<void> BundleBuilder<Pool>::add_output(const Payment<Pool>& payment) {
  return attempt([&] { state_->add_output(to_ffi(payment)); });
}

template <class Pool>
Result<typename Pool::Bundle> BundleBuilder<Pool>::prove(const SaplingParameters* parameters) {
  return attempt([&] {
    // The pointer alone decides which call is made, not the pool.
    return bundle_of<Pool>(parameters ? state_->prove_with(Access::keys(*parameters)) : state_->prove());
  });
}

template <class Pool>
Result<typename Pool::Bundle> BundleBuilder<Pool>::sign(const Bytes32& digest) {
  return attempt([&] { return bundle_of<Pool>(state_->sign(digest)); });
}

// The members are defined in this file, so both pools must be instantiated here for other sources
// to link.
template class BundleBuilder<Sapling>;
template class BundleBuilder<Orchard>;

Result<bool> build_orchard_proving_key(std::uint32_t branch_id) {
  return attempt([&] { return ffi::build_orchard_proving_key(branch_id); });
}

Result<void> verify_bundle(const SaplingBundle& bundle, const Bytes32& digest,
                           const SaplingParameters& parameters) {
  ffi::Bundle raw = common_parts<Sapling>(bundle);
  // The raw bundle has room for one anchor, so the first spend's stands for all and the loop
  // refuses any other. Without spends it stays zero.
  if (!bundle.spends.empty()) raw.anchor = bundle.spends.front().anchor;
  for (const SaplingSpend& spend : bundle.spends) {
    if (spend.anchor != raw.anchor) return fail(Error{"the spends have different anchors"});
    add_proof(raw, spend.proof);
  }
  // The outputs' proofs must follow those of the spends, the order in which `bundle_of` takes them
  // off.
  for (const SaplingOutput& output : bundle.outputs) add_proof(raw, output.proof);
  return attempt([&] { ffi::verify_sapling(raw, digest, Access::keys(parameters)); });
}

Result<void> verify_bundle(const OrchardBundle& bundle, const Bytes32& digest, std::uint32_t branch_id) {
  ffi::Bundle raw = common_parts<Orchard>(bundle);
  raw.flags = bundle.flags;
  raw.anchor = bundle.anchor;
  // Orchard has one proof for all its actions, so it goes in whole.
  add_proof(raw, bundle.proof);
  return attempt([&] { ffi::verify_orchard(raw, digest, branch_id); });
}

}  // namespace zcash
