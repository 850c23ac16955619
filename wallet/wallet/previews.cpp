/*
 * Plans sends, sweeps, shieldings and moves, and keeps each plan until it is signed. The entry
 * points make sure that the wallet has its seed and has caught up before they read coins or notes,
 * since a stale view could pick spent ones. Selection turns these into a plan, transparent or
 * shielded, and the matching keep function derives the preview from it. Both paths end in keep,
 * which stores preview and plan together under a new id.
 */
#include <fmt/core.h>

#include "platform/codec/hex.h"
#include "platform/crypto/random.h"
#include "platform/text.h"
#include "wallet/sapling/memo_text.h"
#include "wallet/wallet/recipients.h"
#include "wallet/wallet/selection.h"
#include "wallet/wallet/spendable.h"
#include "wallet/wallet/wallet.h"

namespace brimlet::wallet {
namespace {

// In hex the id has 32 characters.
constexpr std::size_t PREVIEW_ID_BYTES = 16;

// These open the message of require_seed, which continues the sentence.
constexpr std::string_view SENDING = "sending needs a spending key";
constexpr std::string_view SWEEPING = "sweeping needs a spending key";

/// All the coins when there is no `source`.
std::vector<tx::Coin> coins_at(const std::optional<std::string>& source, std::vector<tx::Coin> coins) {
  if (source) std::erase_if(coins, [&](const tx::Coin& coin) { return coin.address != *source; });
  return coins;
}

OwnPool own_pool_of(const shield::ShieldedPlan& plan) {
  // Sapling is also the answer when the plan has no change at all.
  return plan.orchard_change ? OwnPool::Orchard : OwnPool::Sapling;
}

template <class List>
std::uint32_t count_of(const List& list) {
  return static_cast<std::uint32_t>(list.size());
}

}  // namespace

// The address and memo are resolved first, so a typing error shows before the wallet catches up.
// The receiver is chosen afterwards with a fresh era, because catching up may have moved the next
// block past an upgrade.
Result<Recipient> Wallet::payable_recipient(std::string_view to, std::string_view memo) {
  Recipient recipient = TRY(resolve_recipient(era(), to, memo));
  TRY(catch_up());
  return choose_receiver(era(), std::move(recipient));
}

// Searches the transparent key ring, so a shielded address is refused even if it belongs to the
// wallet.
Result<std::string> Wallet::own_source(std::string_view typed) const {
  std::string address(platform::trim(typed));
  if (key_ring_.find(address)) return address;
  return fail(error::InvalidAddress{fmt::format("{} is not an address of this wallet", typed)});
}

Result<Preview> Wallet::preview_send_memo(std::string_view to, std::uint64_t amount, std::string_view memo) {
  TRY(require_seed(SENDING));
  const Recipient recipient = TRY(payable_recipient(to, memo));
  std::vector<tx::Coin> coins = spendable_coins(data_, allow_unshielded_coinbase);

  if (recipient.kind != Recipient::Kind::Transparent) {
    // Only coins are offered as candidates, so notes are never mixed in. The kind is still
    // Transparent, because it tells what pays and not who is paid.
    auto plan = TRY(select_shielded_payments(era(), {.coins = std::move(coins)}, recipient, amount));
    return keep_shielded_preview(to, std::move(plan), PreviewKind::Transparent, false);
  }
  const auto destination = TRY(keys::parse_destination(network(), recipient.address));
  auto plan = TRY(tx::select_at_most(std::move(coins), amount, tx::MAX_INPUTS));
  return keep_transparent_preview(to, destination, std::move(plan), false);
}

Result<Preview> Wallet::preview_send_shielded(std::string_view to, std::uint64_t amount,
                                              std::string_view memo) {
  TRY(require_seed(SENDING));
  const Recipient recipient = TRY(payable_recipient(to, memo));
  Candidates candidates;
  // Notes that the next block would not take are withheld from the selection. Before NU1 that
  // leaves Sapling, between NU1 and NU2 both pools, and from NU2 on Orchard.
  if (era().sapling_allowed()) candidates.sapling_notes = note_keys(spendable_sapling_notes(data_));
  if (era().orchard_open()) candidates.orchard_notes = note_keys(spendable_orchard_notes(data_));
  auto plan = TRY(select_shielded_payments(era(), std::move(candidates), recipient, amount));
  return keep_shielded_preview(to, std::move(plan), PreviewKind::Shielded, false);
}

Result<Preview> Wallet::preview_sweep(std::string_view to) {
  TRY(require_seed(SWEEPING));
  return sweep(std::nullopt, to);
}

Result<Preview> Wallet::preview_sweep_from(std::string_view source, std::string_view to) {
  TRY(require_seed(SWEEPING));
  return sweep(TRY(own_source(source)), to);
}

// Without a source the sweep takes the coins of all addresses. The kind of the destination decides
// between a transparent and a shielded plan.
Result<Preview> Wallet::sweep(const std::optional<std::string>& source, std::string_view to) {
  if (is_shielded_address(network(), to)) return sweep_shielded(source, to);
  const auto destination = TRY(keys::parse_destination(network(), to));
  // Refused before catching up, which would be wasted on a payment that cannot be made. The check
  // is repeated in keep_transparent_preview for an upgrade reached in the meantime.
  if (shielded_only()) return fail(era().transparent_refusal(platform::trim(to)));
  TRY(catch_up());
  auto coins = coins_at(source, spendable_coins(data_, allow_unshielded_coinbase));
  auto plan = TRY(tx::select_sweep_at_most(std::move(coins), tx::MAX_INPUTS));
  return keep_transparent_preview(to, destination, std::move(plan), true);
}

Result<Preview> Wallet::sweep_shielded(const std::optional<std::string>& source, std::string_view to) {
  // A sweep carries no memo.
  const Recipient recipient = TRY(payable_recipient(to, {}));
  auto coins = coins_at(source, spendable_coins(data_, allow_unshielded_coinbase));
  auto plan = TRY(sweep_plan(era(), std::move(coins), recipient));
  return keep_shielded_preview(to, std::move(plan), PreviewKind::Transparent, true);
}

Result<Preview> Wallet::shield_impl(const std::optional<std::string>& source) {
  TRY(require_seed("shielding needs a spending key"));
  TRY(catch_up());
  auto plan = TRY(shield_plan(era(), coins_at(source, shieldable_coins(data_, era().next_block))));
  // The address depends on the pool of the plan, so it is fetched before the plan is moved away in
  // the next statement.
  const std::string to = own_shielded_address(own_pool_of(plan));
  return keep_shielded_preview(to, std::move(plan), PreviewKind::Shield, true);
}

Result<Preview> Wallet::preview_shield_from(std::string_view source) {
  return shield_impl(TRY(own_source(source)));
}

Result<Preview> Wallet::preview_move_to_orchard() {
  TRY(require_seed("moving notes needs a spending key"));
  TRY(catch_up());
  // Takes Sapling notes alone, since Orchard ones are already where the move leads.
  auto plan = TRY(move_plan(era(), note_keys(spendable_sapling_notes(data_))));
  return keep_shielded_preview(own_shielded_address(OwnPool::Orchard), std::move(plan), PreviewKind::Move,
                               true);
}

Result<Preview> Wallet::keep_transparent_preview(std::string_view to,
                                                 const keys::TransparentAddress& destination, tx::TxPlan plan,
                                                 bool sweep) {
  TRY(tx::check_plan(plan));
  // Catching up may have taken the wallet past NU1 since the recipient was accepted.
  if (shielded_only()) return fail(era().transparent_refusal(platform::trim(to)));

  // The figures are copied out here because the plan itself is moved into the payment further
  // down.
  Preview preview{.to = std::string(platform::trim(to)),
                  .kind = PreviewKind::Transparent,
                  .amount = plan.amount,
                  .fee = plan.fee,
                  .change = plan.change,
                  .input_value = static_cast<std::uint64_t>(tx::total_value(plan.inputs)),
                  .dust = plan.dust,
                  .inputs = count_of(plan.inputs),
                  .sweep = sweep};
  preview.expiry_height = TRY(era().transparent_expiry(era().next_block));

  // The index for change is read but not advanced here, so a preview that is never signed uses
  // none up.
  TransparentPayment payment{std::move(plan), destination, data_.next_internal};
  // Without change, as in a payment that uses its inputs up exactly, the preview names no change
  // address.
  if (payment.has_change()) {
    std::optional<keys::Seed> root;
    preview.change_address = TRY(address_at(AddressScope::Internal, payment.change_index, root));
  }
  return keep(std::move(preview), std::move(payment));
}

Result<Preview> Wallet::keep_shielded_preview(std::string_view to, shield::ShieldedPlan plan,
                                              PreviewKind kind, bool sweep) {
  // Dust is not set and stays 0 in a shielded preview. The amounts add up as in 70 paid, a fee of
  // 10 and change of 20 from an input value of 100.
  Preview preview{.to = std::string(platform::trim(to)),
                  .kind = kind,
                  .own_pool = own_pool_of(plan),
                  .amount = plan.amount,
                  .fee = plan.fee,
                  .change = plan.change,
                  .input_value = static_cast<std::uint64_t>(plan.input_value()),
                  .inputs = count_of(plan.coins),
                  .notes = count_of(plan.sapling_notes) + count_of(plan.orchard_notes),
                  .orchard_notes = count_of(plan.orchard_notes),
                  .sweep = sweep};
  if (plan.change > 0) preview.change_address = own_shielded_address(own_pool_of(plan));
  // A transparent recipient cannot receive a memo, and a plan without a recipient has none to
  // show.
  if (plan.recipient && plan.recipient->kind != Recipient::Kind::Transparent)
    preview.memo = sapling::memo_text(plan.recipient->memo);
  preview.expiry_height = TRY(era().plan_expiry(plan));
  return keep(std::move(preview), std::move(plan));
}

Preview Wallet::keep(Preview preview, PreviewPlan plan) {
  // The id is set before the state is built, so the stored copy and the one returned to the caller
  // carry the same one.
  preview.id = platform::to_hex(platform::random_bytes<PREVIEW_ID_BYTES>());
  // The time and the next block are recorded with the plan, so that signing can tell how old it is
  // and for which height it was made.
  previews_.insert_or_assign(preview.id,
                             PreviewState{preview, std::move(plan), clock_->unix_now(), era().next_block});
  return preview;
}

}  // namespace brimlet::wallet
