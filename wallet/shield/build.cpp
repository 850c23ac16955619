/*
 * Turns a plan into a signed transaction, stopping at the first step that fails. The amounts, the
 * era and the need for a prover are settled before a builder exists. One builder then collects
 * coins, note spends and outputs, and its own fee must equal the planned one before it is used up
 * to prove and sign.
 */
#include "wallet/shield/build.h"

#include <fmt/core.h>

#include <algorithm>
#include <limits>

#include "platform/codec/hex.h"
#include "wallet/params.h"
#include "wallet/shield/receivers.h"
#include "wallet/shield/verify.h"
#include "zcash/builder.h"

namespace brimlet::shield {
namespace {

using tx::check_amount;
using tx::during;
using zcash::Builder;
using zcash::Orchard;
using zcash::Sapling;
using zcash::Scope;

// Inputs must equal amount, further payments, change and fee exactly: inputs of 100,000 fit an
// amount of 70,000, change of 15,000 and a fee of 15,000. A fee of just `FEE_CAP` still passes.
Result<void> check_amounts(const ShieldedPlan& plan) {
  const tx::Total inputs = plan.input_value();
  tx::Total outputs = tx::Total{plan.amount} + plan.change + plan.fee;
  for (const PlannedPayment& payment : plan.further_payments) outputs += payment.amount;

  if (inputs != outputs || inputs > std::numeric_limits<std::uint64_t>::max())
    return fail(error::Internal{"shielded plan does not balance"});
  if (plan.fee > tx::FEE_CAP) return fail(error::FeeCapExceeded{plan.fee, tx::FEE_CAP});
  return {};
}

// Orchard is judged at the target height, but Sapling at the expiry height, the last block that
// could mine the transaction. With a target of 100, an expiry of 140 and NU2 from 120, a Sapling
// plan is refused although NU2 is not active at 100. Equal heights pass; an expiry of 0, Zcash's
// mark for none, fails for a target above 0.
Result<void> check_era(const tx::Window& window, bool sapling_allowed, const PlanShape& shape) {
  if (window.expiry_height < window.target_height)
    return fail(error::Internal{"expiry before the target block"});
  if (shape.has_orchard() && !params::nu1_active(window.network, window.target_height))
    return fail(error::Refused{"no Orchard before the network upgrade NU1"});
  if (!shape.has_sapling()) return {};

  if (!sapling_allowed)
    return fail(
        error::OrchardOnly{"this network has no Sapling: the payment would spend or create a Sapling note"});
  if (params::nu2_active(window.network, window.expiry_height))
    return fail(
        error::OrchardOnly{fmt::format("a transaction with Sapling notes expiring at block {} could be mined "
                                       "where the network is Orchard only",
                                       window.expiry_height)});
  return {};
}

// Both anchors are fixed here, before any spend is added, which is why each `add_spend` insists
// that its witness ends in the same root.
Result<Builder> new_builder(const tx::Window& window, const Funds& funds) {
  if (params::branch_id_for(window.network, window.target_height) == Branch::Sprout)
    return fail(error::Internal{
        fmt::format("transaction version for block {}: its branch has no version 5", window.target_height)});
  return Builder({.branch_id = window.branch_at(window.target_height),
                  .expiry_height = window.expiry_height,
                  .sapling_anchor = funds.sapling.anchor,
                  .orchard_anchor = funds.orchard.anchor});
}

// Nullifier and value must both match, and a note marked spent since the plan was made no longer
// counts. The pointer leads into the caller's records and is good only while they live; null means
// that nothing fits.
template <class Record>
const Record* find_unspent(std::span<const Record> notes, const NoteRecKey& wanted) {
  const auto found = std::ranges::find_if(notes, [&](const Record& note) {
    return note.nullifier == wanted.nullifier && !note.spent_in && note.value == wanted.value;
  });
  return found == notes.end() ? nullptr : &*found;
}

// A missing note means that the plan has aged, hence `PreviewStale`. A witness with another root
// is an internal error, as its path could not prove the note against the builder's anchor.
Result<void> add_spend(Builder& builder, const SaplingFunds& funds, const NoteRecKey& wanted) {
  const auto* record = find_unspent(funds.notes, wanted);
  if (!record) return fail(error::PreviewStale{"a shielded note is no longer spendable"});

  const auto witness = TRY(record->read_witness());
  if (witness.root() != funds.anchor) return fail(error::Internal{"note witness does not match the anchor"});
  const auto note = TRY(record->note());
  return during("spend", builder.add_spend(funds.key, note, witness.path()));
}

Result<void> add_spend(Builder& builder, const OrchardFunds& funds, const NoteRecKey& wanted) {
  const auto* record = find_unspent(funds.notes, wanted);
  if (!record) return fail(error::PreviewStale{"an Orchard note is no longer spendable"});

  const auto note = TRY(record->note());
  // An Orchard nullifier does not depend on the note's position, and the external and internal
  // keys share the part that it uses, so 0 and `External` serve for change notes too.
  if (platform::to_hex(Orchard::nullifier(note, funds.key.full_viewing_key(), Scope::External, 0)) !=
      record->nullifier)
    return fail(error::Internal{"Orchard note does not match its nullifier"});

  const auto witness = TRY(record->read_witness());
  if (witness.root() != funds.anchor)
    return fail(error::Internal{"Orchard note witness does not match the anchor"});
  const zcash::MerklePath path = witness.path();
  // The test above shows only that the witness leads to the right root. Hashing up from this
  // note's commitment also shows that the path starts at its leaf, not at another note's.
  if (zcash::path_root<Orchard>(path, Orchard::commitment(note)) != funds.anchor)
    return fail(error::Internal{"Orchard witness is not for this note"});
  return during("Orchard spend", builder.add_spend(funds.key, note, path));
}

/// Adds the outputs of a plan, each readable with one of the wallet's outgoing keys.
class OutputWriter {
 public:
  OutputWriter(Builder& builder, Network network, const Funds& funds)
      : builder_(builder),
        network_(network),
        sapling_key_(funds.sapling.key.full_viewing_key()),
        orchard_key_(funds.orchard.key.full_viewing_key()) {}

  // Without a recipient the amount itself returns to the wallet, by the route that change takes. A
  // change of 0 adds no output.
  Result<void> add_all(const ShieldedPlan& plan) {
    if (!plan.recipient) TRY(add_own(plan, plan.amount));
    for (const PlannedPayment& payment : plan.payments()) TRY(add_payment(payment.recipient, payment.amount));
    if (plan.change > 0) TRY(add_own(plan, plan.change));
    return {};
  }

 private:
  // Change gets the internal outgoing key and shielded payments the external one.
  // `add_payments_to_others` relies on this when it drops a key for Sapling.
  Result<void> add_own(const ShieldedPlan& plan, std::uint64_t value) {
    TRY(check_amount(value));
    const auto add_change = [&]<class Pool>(const zcash::FullViewingKey<Pool>& key) {
      return add<Pool>({key.change_address(), value, zcash::NO_MEMO, key.ovk(Scope::Internal)});
    };
    return plan.orchard_change ? add_change(orchard_key_) : add_change(sapling_key_);
  }

  Result<void> add_payment(const Recipient& recipient, std::uint64_t value) {
    if (recipient.kind == Recipient::Kind::Sapling)
      return add_shielded(sapling_key_, TRY(sapling_receiver(network_, recipient.address)), value,
                          recipient.memo);
    if (recipient.kind == Recipient::Kind::Orchard)
      return add_shielded(orchard_key_, TRY(orchard_receiver(network_, recipient.address)), value,
                          recipient.memo);

    const keys::TransparentAddress payee = TRY(keys::parse_destination(network_, recipient.address));
    TRY(check_amount(value));
    return during("output", builder_.add_transparent_output(payee, value));
  }

  template <class Pool>
  Result<void> add_shielded(const zcash::FullViewingKey<Pool>& key, const zcash::Address<Pool>& receiver,
                            std::uint64_t value, const std::string& memo_hex) {
    TRY(check_amount(value));
    const zcash::MemoBytes memo = TRY(memo_bytes(memo_hex));
    return add<Pool>({receiver, value, memo, key.ovk(Scope::External)});
  }

  template <class Pool>
  Result<void> add(const zcash::Payment<Pool>& payment) {
    return during(zcash::IS_SAPLING<Pool> ? "output" : "Orchard output", builder_.add_output(payment));
  }

  Builder& builder_;
  Network network_;
  Sapling::FullViewingKey sapling_key_;
  Orchard::FullViewingKey orchard_key_;
};

// Needs a builder that already holds all inputs and outputs, since the fee follows from them. Only
// equality passes: one unit too many is refused like one too few.
Result<void> check_fee(const Builder& builder, std::uint64_t planned) {
  const std::uint64_t conventional = TRY(during("fee", builder.fee()));
  if (planned == conventional) return {};
  return fail(error::Internal{fmt::format("fee {} differs from ZIP-317 fee {}", planned, conventional)});
}

}  // namespace

Result<tx::BuiltTransaction> build(const tx::Window& window, bool sapling_allowed, const ShieldedPlan& plan,
                                   const Funds& funds, const zcash::SaplingParameters* prover) {
  TRY(check_amounts(plan));
  const PlanShape shape = plan.shape();
  TRY(check_era(window, sapling_allowed, shape));
  if (shape.has_sapling() && !prover)
    return fail(error::Internal{"a Sapling spend or output needs the Sapling parameters"});

  Builder builder = TRY(new_builder(window, funds));
  TRY(tx::add_inputs(builder, plan.coins, funds.transparent_key));
  for (const NoteRecKey& note : plan.sapling_notes) TRY(add_spend(builder, funds.sapling, note));
  for (const NoteRecKey& note : plan.orchard_notes) TRY(add_spend(builder, funds.orchard, note));
  TRY(OutputWriter(builder, window.network, funds).add_all(plan));
  TRY(check_fee(builder, plan.fee));

  tx::BuiltTransaction built =
      tx::serialized(TRY(during("build", std::move(builder).build(plan.fee, prover))));
  if (built.expiry_height != window.expiry_height)
    return fail(error::Internal{"expiry height differs from the plan"});
  // Reads the serialized bytes, not the builder's state, so a slip in serializing would show as
  // well.
  TRY(verify_built_transaction(window.network, window.target_height, sapling_allowed, built.raw, plan,
                               funds.sapling.key.full_viewing_key(), funds.orchard.key.full_viewing_key()));
  return built;
}

}  // namespace brimlet::shield
