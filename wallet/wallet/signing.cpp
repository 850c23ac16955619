/*
 * Turns a preview that the user confirmed into a signed transaction and keeps the list of pending
 * ones in step with it. sign_send takes the preview out of the wallet, builds the transaction for
 * the kind of plan it holds, and saves a pending record before it hands anything back. The
 * broadcast happens outside the wallet, and its outcome must then come back through
 * record_broadcast, which either drops the record or adds the raw transaction to it.
 */
#include <algorithm>
#include <unordered_set>

#include "platform/codec/hex.h"
#include "wallet/sapling/prover.h"
#include "wallet/shield/build.h"
#include "wallet/wallet/spendable.h"
#include "wallet/wallet/wallet.h"

namespace brimlet::wallet {
namespace {

// The refusal in take_preview spells this out as 10 minutes, so the two have to change together.
constexpr std::uint64_t PREVIEW_LIFETIME_SECS = 600;

// Compares by outpoint, because the coins of a plan were chosen earlier and may have been spent
// since. An empty list passes.
Result<void> require_coins(const std::vector<tx::Coin>& wanted,
                           const std::unordered_set<std::string>& outpoints) {
  if (std::ranges::all_of(wanted, [&](const tx::Coin& coin) { return outpoints.contains(coin.outpoint()); }))
    return {};
  return fail(error::PreviewStale{"an input was spent or is no longer spendable"});
}

// Only the nullifier is compared. It identifies the note, and the template lets Sapling and
// Orchard records share the search.
template <class Record>
Result<void> require_notes(const std::vector<shield::NoteRecKey>& wanted, const std::vector<Record>& notes) {
  for (const shield::NoteRecKey& key : wanted) {
    if (std::ranges::find(notes, key.nullifier, &Record::nullifier) == notes.end())
      return fail(error::PreviewStale{"a shielded note was spent or is no longer spendable"});
  }
  return {};
}

// What a pending transaction holds back, and what it will bring back.

void note_funds(const TransparentPayment& payment, const Preview& preview, PendingTx& pending) {
  for (const tx::Coin& coin : payment.plan.inputs) pending.inputs.push_back(coin.outpoint());
  pending.change = payment.plan.change;
  pending.change_address = preview.change_address;
}

// Coins are held back by outpoint and notes by nullifier. What returns to the wallet is recorded
// under the pool that the plan chose for its change, so only one of the two fields is written.
void note_funds(const shield::ShieldedPlan& plan, const Preview& /*preview*/, PendingTx& pending) {
  for (const tx::Coin& coin : plan.coins) pending.inputs.push_back(coin.outpoint());
  for (const auto* notes : {&plan.sapling_notes, &plan.orchard_notes}) {
    for (const shield::NoteRecKey& note : *notes) pending.nullifiers.push_back(note.nullifier);
  }
  (plan.orchard_change ? pending.orchard_change : pending.shielded_change) = plan.own_amount();
}

// The visit picks the note_funds overload for the plan, so a new kind of plan needs an overload of
// its own. The raw transaction is left empty here, and note_broadcast relies on that to find
// records that still lack it.
PendingTx pending_record(const PreviewState& state, const tx::BuiltTransaction& built, std::uint64_t now) {
  PendingTx pending{.txid = built.txid,
                    .to = state.preview.to,
                    .amount = state.preview.amount,
                    .fee = state.preview.fee,
                    .expiry_height = built.expiry_height,
                    .created = now};
  std::visit([&](const auto& plan) { note_funds(plan, state.preview, pending); }, state.plan);
  return pending;
}

}  // namespace

Result<SignedTransaction> Wallet::sign_send(const Preview& preview) {
  TRY(require_seed("signing needs a spending key"));
  const PreviewState state = TRY(take_preview(preview));
  const tx::BuiltTransaction built =
      TRY(std::visit([&](const auto& plan) { return build(plan, state); }, state.plan));

  // Recorded and saved before the caller gets the transaction, so that nothing can be broadcast
  // whose inputs the wallet file still shows as free.
  data_.pending.push_back(pending_record(state, built, clock_->unix_now()));
  if (const Result<void> saved = save(); !saved) {
    // Nobody can send it now. Left in the list, it would be shown as paid and would hold its inputs back.
    data_.pending.pop_back();
    return fail(saved.error());
  }
  return SignedTransaction{built.txid, platform::to_hex(built.raw), state.preview, built.expiry_height};
}

Result<PreviewState> Wallet::take_preview(const Preview& preview) {
  // Extracting removes the preview at once, so it cannot be signed twice. A modified or expired
  // one is used up by the attempt as well.
  auto kept = previews_.extract(preview.id);
  if (!kept) return fail(error::PreviewStale{"unknown preview id"});
  if (kept.mapped().preview != preview) return fail(error::PreviewStale{"preview was modified"});
  // An age of exactly 600 seconds still passes: a preview created at 1000 is accepted at 1600 and
  // refused at 1601.
  if (clock_->unix_now() > kept.mapped().created + PREVIEW_LIFETIME_SECS)
    return fail(error::PreviewStale{"preview older than 10 minutes"});

  if (const Result<void> ready = catch_up(); !ready) {
    // Being out of sync is the one failure that puts the preview back, so the user can try again
    // with the same one. Its creation time is unchanged, so the lifetime keeps running.
    if (ready.error().is<error::NotSynced>()) previews_.insert(std::move(kept));
    return fail(ready.error());
  }
  return std::move(kept.mapped());
}

Result<tx::BuiltTransaction> Wallet::build(const TransparentPayment& payment, const PreviewState& state) {
  if (shielded_only())
    return fail(error::ShieldedOnly{"transparent-to-transparent payments are not allowed on this network"});
  std::unordered_set<std::string> outpoints;
  for (const tx::Coin& coin : spendable_coins(data_, allow_unshielded_coinbase))
    outpoints.insert(coin.outpoint());
  TRY(require_coins(payment.plan.inputs, outpoints));

  std::optional<keys::Hash160> change_hash;
  if (payment.has_change()) change_hash = TRY(commit_change_address(payment, state.preview));

  // Blocks may have arrived since the preview. With a target of 100 and a next block of 103, the
  // transaction is built for 103, and the expiry is derived from that.
  const std::uint32_t target = std::max(state.target_height, era().next_block);
  const std::uint32_t expiry = TRY(era().transparent_expiry(target));
  return tx::build_and_sign({network(), target, expiry}, payment.plan, payment.destination, change_hash,
                            key_ring_.lookup());
}

Result<keys::Hash160> Wallet::commit_change_address(const TransparentPayment& payment,
                                                    const Preview& preview) {
  // The preview showed the address at a certain index. If another internal address has been
  // derived since, the next one would differ from what the user confirmed, so this is checked
  // before a new address is derived.
  if (payment.change_index != data_.next_internal) return fail(error::PreviewStale{"change index moved"});
  const std::string address = TRY(derive_next_address(AddressScope::Internal));
  if (address != preview.change_address) return fail(error::Internal{"change address mismatch"});
  TRY(save());  // The file knows the key before anything that pays it is signed.
  return key_ring_.find(address)->public_key_hash();
}

// The plan may have been made some blocks ago, so its inputs and its pools are checked again
// against the present state before any key or prover is touched.
Result<tx::BuiltTransaction> Wallet::build(const shield::ShieldedPlan& plan,
                                           const PreviewState& /*state*/) const {
  std::unordered_set<std::string> outpoints;
  for (const StoredUtxo& utxo : free_utxos(data_))
    outpoints.insert(tx::outpoint_text(utxo.txid, utxo.output_index));
  TRY(require_coins(plan.coins, outpoints));
  const auto sapling_notes = spendable_sapling_notes(data_);
  const auto orchard_notes = spendable_orchard_notes(data_);
  TRY(require_notes(plan.sapling_notes, sapling_notes));
  TRY(require_notes(plan.orchard_notes, orchard_notes));

  // One copy serves all the checks, the expiry and the build, so they agree on the same next
  // block.
  const Era now = era();
  if (plan.shape().has_orchard() && !now.orchard_open())
    return fail(now.orchard_start_refusal("this payment"));
  if (plan.shape().has_sapling() && !now.sapling_allowed()) return fail(now.sapling_plan_refusal());
  const std::uint32_t expiry = TRY(now.plan_expiry(plan));

  const Bytes32 sapling_anchor = TRY(data_.sapling->anchor());
  const Bytes32 orchard_anchor = TRY(data_.sapling->orchard_anchor());
  // Both keys are required, even for a plan that uses only one pool or only coins.
  if (!sapling_spending_keys_ || !orchard_spending_key_) return fail(error::WatchOnly{"no spending key"});
  std::optional<zcash::SaplingParameters> prover;
  // Loaded only when the plan has a Sapling part; otherwise the build below receives a null
  // pointer.
  if (plan.shape().has_sapling()) prover = TRY(sapling::load_prover());

  const shield::Funds funds{key_ring_.lookup(),
                            {*sapling_spending_keys_, sapling_notes, sapling_anchor},
                            {*orchard_spending_key_, orchard_notes, orchard_anchor}};
  return shield::build({network(), now.next_block, expiry}, now.sapling_allowed(), plan, funds,
                       prover ? &*prover : nullptr);
}

// Writes the file right away, but only if the outcome changed a record.
Result<void> Wallet::record_broadcast(const SignedTransaction& transaction,
                                      const Result<std::string>& outcome) {
  return note_broadcast(transaction, outcome) ? save() : Result<void>{};
}

// Here the parameter hides the member function save, and the change is staged in it for the caller
// instead of being written at once.
Result<void> Wallet::record_broadcast(const SignedTransaction& transaction,
                                      const Result<std::string>& outcome, PendingSave& save) {
  if (!note_broadcast(transaction, outcome)) return {};
  unsaved_ = true;
  return stage_save_if_changed(save);
}

// Returns whether there is something to save. Success and uncertain failures are treated alike:
// the record stays, its inputs remain held back, and it gains the raw transaction.
bool Wallet::note_broadcast(const SignedTransaction& transaction, const Result<std::string>& outcome) {
  const auto is_this = [&](const PendingTx& tx) { return tx.txid == transaction.txid; };
  // Only an answer of the node proves that it did not take the transaction; after any other failure it may
  // have.
  if (!outcome && (outcome.error().is<error::Rpc>() || outcome.error().is<error::TooLarge>())) {
    std::erase_if(data_.pending, is_this);
    return true;
  }
  // A record that already has its raw transaction is skipped, so reporting the same outcome again
  // changes nothing and causes no further save.
  const auto record = std::ranges::find_if(
      data_.pending, [&](const PendingTx& tx) { return is_this(tx) && tx.raw_hex.empty(); });
  if (record == data_.pending.end()) return false;
  record->raw_hex = transaction.raw_hex;
  return true;
}

}  // namespace brimlet::wallet
