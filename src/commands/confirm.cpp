#include "src/commands/confirm.h"

#include <fmt/core.h>

#include "src/commands/payment_log.h"
#include "src/commands/texts.h"
#include "src/worker/worker.h"
#include "wallet/amount.h"

namespace brimlet::commands {
namespace {

using wallet::Preview;
using wallet::SignedTransaction;

/// The node settings are a copy, so that the broadcast needs no lock.
struct Signed {
  SignedTransaction transaction;
  rpc::RpcConfig node;
};

Outcome<Preview> take_kept_preview(AppState& state, const std::string& id) {
  auto kept = state.kept_previews.lock()->extract(id);
  if (kept) return std::move(kept.mapped());
  PaymentLog("confirm").error("refused, preview no longer valid");
  return refuse("This preview is no longer valid. Review the send again.");
}

Outcome<Signed> sign(AppState& state, const PaymentLog& log, const Preview& preview) {
  const auto attempt = [&](Wallet& wallet) -> Result<Signed> {
    auto transaction = TRY(wallet.sign_send(preview));
    return Signed{std::move(transaction), wallet.data().rpc};
  };
  Result<Signed> result = TRY(log.from_wallet(state, attempt));
  // The wallet may only have fallen behind while the user was reading the preview.
  if (!result && result.error().is<error::NotSynced>()) {
    worker::request_sync_pass_and_wait(state.worker);
    result = TRY(log.from_wallet(state, attempt));
  }
  return std::move(result).map_error([&](const WalletError& failure) { return log.failed(failure); });
}

/// Unless the node refused the transaction itself, it may still be mined, and the user must not pay twice.
std::string broadcast_failure_sentence(const WalletError& failure, std::uint32_t expiry_height) {
  if (failure.is<error::TooLarge>() || failure.is<error::Rpc>()) return user_message(failure);
  return fmt::format(
      "{} It is saved as pending, and the wallet sends it again by itself, so it may still be paid. "
      "Don't send it again. If it isn't mined by block {}, it expires and its funds can be spent again.",
      failure.is<error::NodeBusy>() ? "The node is busy and did not confirm the payment."
                                    : "The node did not confirm the payment. " + user_message(failure),
      group_thousands(expiry_height));
}

}  // namespace

Outcome<std::string> send_confirm_blocking(AppState& state, const std::string& id) {
  const Preview preview = TRY(take_kept_preview(state, id));
  const PaymentLog log(fmt::format("confirm {}", name_of(preview.kind)));
  log.info(fmt::format("signing and broadcasting, amount {}, fee {}", format_blt(preview.amount),
                       format_blt(preview.fee)));
  const Signed payment = TRY(sign(state, log, preview));

  const Result<std::string> txid = payment.transaction.send(payment.node, state.clock);
  // What the node did is the answer, also when the wallet cannot take note of it. So the page hears it
  // before the record is on the disk.
  wallet::PendingSave record;
  std::ignore = with_wallet(
      state, [&](Wallet& wallet) { return wallet.record_broadcast(payment.transaction, txid, record); });
  state.saves.write_later(std::move(record));
  worker::wake_worker(state.worker);

  if (!txid)
    return fail(log.failed(txid.error(),
                           broadcast_failure_sentence(txid.error(), payment.transaction.expiry_height)));
  log.info("broadcast ok, txid " + *txid);
  return *txid;
}

}  // namespace brimlet::commands
