/*
 * Collects the parts of a transaction and turns them into a proved and signed one. Each add call
 * checks the amount, stores the part and then updates the shape, from which the fee follows, and
 * the running total on its side. The build step compares those totals, proves the shielded
 * bundles, signs everything over one set of digests and fills in the id.
 */
#include "zcash/builder.h"

#include <fmt/core.h>

#include "platform/crypto/hash.h"
#include "zcash/digest.h"

namespace zcash {
namespace {

Result<void> check_value(std::uint64_t value) {
  if (value > MAX_MONEY) return fail(Error{"the value exceeds the money supply"});
  return {};
}

// The branch is chosen at compile time, so the two arguments may differ in type and the return
// type follows the one taken.
template <class Pool, class ForSapling, class ForOrchard>
auto& of_pool(ForSapling& sapling, ForOrchard& orchard) {
  if constexpr (IS_SAPLING<Pool>) {
    return sapling;
  } else {
    return orchard;
  }
}

}  // namespace

Result<void> Builder::add_transparent_input(const platform::SecretKey& key, const OutPoint& coin,
                                            std::uint64_t value) {
  TRY(check_value(value));
  // These three lists grow together: index i means the same input in each, which signing relies
  // on.
  inputs_.push_back({.prevout = coin});
  spent_.push_back({value, p2pkh_script(platform::hash160(key.public_key()))});
  input_keys_.push_back(key);
  ++shape_.transparent_inputs;
  value_in_ += value;
  return {};
}

Result<void> Builder::add_transparent_output(const TransparentAddress& recipient, std::uint64_t value) {
  TRY(check_value(value));
  outputs_.push_back({value, recipient.script()});
  ++shape_.transparent_outputs;
  value_out_ += value;
  return {};
}

template <class Pool>
Result<BundleBuilder<Pool>*> Builder::open_bundle() {
  auto& bundle = of_pool<Pool>(sapling_, orchard_);
  // A bundle is made on first use, so a pool that gets no parts needs no anchor. The returned
  // pointer refers to a member of this builder.
  if (!bundle) {
    const auto& anchor = of_pool<Pool>(config_.sapling_anchor, config_.orchard_anchor);
    if (!anchor) return fail(Error{fmt::format("the builder has no {} anchor", Pool::NAME)});
    bundle = TRY(BundleBuilder<Pool>::create(config_.branch_id, *anchor));
  }
  return &*bundle;
}

template <class Pool>
Result<void> Builder::add_spend(const SpendingKey<Pool>& key, const typename Pool::Note& note,
                                const MerklePath& path) {
  TRY(check_value(note.value));
  BundleBuilder<Pool>* bundle = TRY(open_bundle<Pool>());
  TRY(bundle->add_spend(key, note, path));
  // Counted only once the bundle has accepted the note, so a refused spend changes neither the fee
  // nor the balance.
  ++of_pool<Pool>(shape_.sapling_spends, shape_.orchard_spends);
  value_in_ += note.value;
  return {};
}

template <class Pool>
Result<void> Builder::add_output(const Payment<Pool>& payment) {
  TRY(check_value(payment.value));
  BundleBuilder<Pool>* bundle = TRY(open_bundle<Pool>());
  TRY(bundle->add_output(payment));
  ++of_pool<Pool>(shape_.sapling_outputs, shape_.orchard_outputs);
  value_out_ += payment.value;
  return {};
}

// The template bodies are in this file, so other files can link only to the pools instantiated
// here.
template Result<void> Builder::add_spend(const Sapling::SpendingKey&, const SaplingNote&, const MerklePath&);
template Result<void> Builder::add_spend(const Orchard::SpendingKey&, const OrchardNote&, const MerklePath&);
template Result<void> Builder::add_output(const Sapling::Payment&);
template Result<void> Builder::add_output(const Orchard::Payment&);

Result<Transaction> Builder::build(std::uint64_t fee, const SaplingParameters* parameters) && {
  if (value_in_ == 0) return fail(Error{"there is nothing to spend"});
  if (value_in_ > MAX_MONEY) return fail(Error{"the inputs exceed the money supply"});
  // The sum is 128 bits wide and cannot wrap. Inputs of 100000 and outputs of 90000 pass only with
  // a fee of 10000.
  if (value_in_ != value_out_ + fee) return fail(Error{"the inputs do not equal the outputs and the fee"});

  Transaction tx{.branch_id = config_.branch_id,
                 .expiry_height = config_.expiry_height,
                 .inputs = std::move(inputs_),
                 .outputs = std::move(outputs_)};
  // The shape decides, because a bundle opened for a part that was then refused exists without
  // anything counted in it.
  if (shape_.has_sapling()) tx.sapling = TRY(sapling_->prove(parameters));
  if (shape_.has_orchard()) tx.orchard = TRY(orchard_->prove());
  TRY(sign(tx));
  tx.id = compute_txid(tx);
  return tx;
}

Result<void> Builder::sign(Transaction& tx) {
  // Computed once, before any input script is set; the digests do not cover those scripts, so
  // filling them in below leaves the digests valid.
  const SignatureDigests digests = signature_digests(tx, spent_);
  for (std::size_t i = 0; i < tx.inputs.size(); ++i) {
    const platform::SecretKey& key = input_keys_[i];
    tx.inputs[i].script = p2pkh_input_script(key.sign(digests.inputs[i]), key.public_key());
  }
  if (tx.sapling) tx.sapling = TRY(sapling_->sign(digests.shielded));
  if (tx.orchard) tx.orchard = TRY(orchard_->sign(digests.shielded));
  return {};
}

}  // namespace zcash
