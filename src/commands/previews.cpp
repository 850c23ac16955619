/*
 * Prepares a payment for the user to look over before it is confirmed. Each command gives
 * `run_preview` a log and a plan; it waits for a sync pass, runs the plan under the wallet's lock,
 * logs the outcome and keeps the result. The page gets finished texts and an id that leads back to
 * the kept preview. A failed attempt returns before the keeping step, so it leaves an earlier
 * preview in place.
 */
#include "src/commands/previews.h"

#include <fmt/core.h>

#include "platform/text.h"
#include "src/commands/payment_log.h"
#include "src/commands/texts.h"
#include "src/worker/worker.h"
#include "wallet/amount.h"

namespace brimlet::commands {
namespace {

using wallet::Preview;

Outcome<PreviewView> keep_send_preview(AppState& state, const Preview& preview) {
  const std::uint64_t total = preview.amount + preview.fee;
  // An unsigned sum that wrapped is smaller than either part. This is tested before anything is
  // kept, so such a preview cannot be confirmed.
  if (total < preview.amount) return refuse("Internal error: amount plus fee overflows.");
  // Replaces the whole map instead of adding to it, so the id of an older preview stops working.
  state.kept_previews.replace({{preview.id, preview}});
  return PreviewView{.id = preview.id,
                     .to = preview.to,
                     .amount = coin_text(preview.amount),
                     .fee = coin_text(preview.fee),
                     .total = coin_text(total),
                     .change = preview.change > 0 ? coin_text(preview.change) : "None",
                     .inputs = std::to_string(preview.inputs),
                     .dust = preview.dust > 0 ? coin_text(preview.dust) : "",
                     .sweep = preview.sweep,
                     .kind = std::string(name_of(preview.kind)),
                     .memo = preview.memo.value_or(""),
                     .notes = std::to_string(preview.notes),
                     .orchard_notes = std::to_string(preview.orchard_notes),
                     .own_pool = std::string(name_of(preview.own_pool))};
}

/// The body of all five previews. The pass comes first, so that `plan` sees the chain as it is now.
Outcome<PreviewView> run_preview(AppState& state, const PaymentLog& log,
                                 const std::function<Result<Preview>(Wallet&)>& plan) {
  worker::request_sync_pass_and_wait(state.worker);
  // Two kinds of failure are nested here. `TRY` returns when the wallet was busy or locked, which
  // `from_wallet` has already logged; the inner result tells whether the plan itself failed.
  const Result<Preview> preview = TRY(log.from_wallet(state, plan));
  if (!preview) return fail(log.failed(preview.error()));
  log.log_preview_ok(*preview);
  return keep_send_preview(state, *preview);
}

/// "Not enough funds" would puzzle someone who asked to send nothing in particular.
WalletError as_move_failure(const WalletError& failure) {
  // Any other failure passes through unchanged.
  const auto* funds = failure.as<error::InsufficientFunds>();
  if (funds == nullptr) return failure;
  // With nothing spendable there is nothing to move; with a little, the amount is named because
  // the fee would outweigh it.
  if (funds->spendable == 0) return error::Refused{"There are no spendable Sapling funds to move."};
  return error::Refused{fmt::format(
      "The Sapling funds left ({}) are worth less than the fee to move them, and stay in Sapling.",
      coin_text(funds->spendable))};
}

}  // namespace

Outcome<PreviewView> send_preview_blocking(AppState& state, const SendRequest& request) {
  const std::string_view to = platform::trim(request.to);
  const std::string memo = request.memo.value_or("");
  // Refused before the sync pass, so the user does not wait for an answer that is already known.
  // It also means that a "sweep" in the log is always a transparent one.
  if (request.max && (!memo.empty() || request.from_shielded))
    return refuse("MAX only sweeps the transparent balance without a memo. Enter an amount.");

  const char* const send = request.from_shielded ? "send (shielded)" : "send";
  const PaymentLog log(request.max ? "sweep" : send);
  log.info("preview requested, to " + redact_log_text(to));
  // Captures by reference, which holds because `run_preview` calls the plan before it returns.
  return run_preview(state, log, [&](Wallet& wallet) -> Result<Preview> {
    // Returns before the amount is read, so the field may be empty or hold anything.
    if (request.max) return wallet.preview_sweep(to);
    // Parsed inside the plan, so a bad amount is logged and worded like a failure of the wallet. A
    // missing amount is parsed as an empty text.
    const std::uint64_t amount = TRY(parse_blt(request.amount.value_or("")));
    return request.from_shielded ? wallet.preview_send_shielded(to, amount, memo)
                                 : wallet.preview_send_memo(to, amount, memo);
  });
}

Outcome<PreviewView> shield_preview_blocking(AppState& state) {
  return run_preview(state, PaymentLog("shield"),
                     [](Wallet& wallet) { return wallet.shield_impl(std::nullopt); });
}

Outcome<PreviewView> move_to_orchard_preview_blocking(AppState& state) {
  return run_preview(state, PaymentLog("move to Orchard"), [](Wallet& wallet) {
    // Only the error is reworded; a successful preview goes on untouched.
    return wallet.preview_move_to_orchard().map_error(as_move_failure);
  });
}

Outcome<PreviewView> import_sweep_preview_blocking(AppState& state, const std::string& from) {
  return run_preview(state, PaymentLog("import sweep"), [&](Wallet& wallet) -> Result<Preview> {
    // A shielded-only wallet takes the coins at its unified address, any other at its receiving
    // address. The choice is made in the same locked call as the sweep, so both see the same
    // wallet.
    const auto destination =
        TRY(wallet.shielded_only() ? wallet.unified_address() : wallet.receive_address());
    return wallet.preview_sweep_from(from, destination.address);
  });
}

Outcome<PreviewView> import_shield_preview_blocking(AppState& state, const std::string& from) {
  return run_preview(state, PaymentLog("import shield"),
                     [&](Wallet& wallet) { return wallet.preview_shield_from(from); });
}

Outcome<void> send_cancel(AppState& state, const std::string& id) {
  // Erases by id, so a late cancel of a replaced preview leaves the newer one in place.
  state.kept_previews.lock()->erase(id);
  return {};
}

}  // namespace brimlet::commands
