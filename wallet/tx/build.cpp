/*
 * Turns a coin selection into a signed transparent transaction, and hands it over only when its
 * serialized bytes, parsed again, match the plan. build_and_sign checks the plan and the window
 * before it looks up a key, fills the builder with the inputs, the payment and any change, then
 * signs, serializes and passes the bytes to reparse_check. A failed step ends the whole build, so
 * a signed transaction that fails the last comparison is never returned.
 */
#include "wallet/tx/build.h"

#include <fmt/core.h>

#include <algorithm>

#include "wallet/params.h"
#include "zcash/builder.h"

namespace brimlet::tx {
namespace {

// The only branches a transparent payment is signed for. reparse_check holds the finished bytes to
// the same list.
constexpr std::array COIN_BRANCHES = {consensus_id(Branch::Nu6), consensus_id(Branch::Nu6_2),
                                      consensus_id(Branch::Nu6_3)};

bool is_coin_branch(std::uint32_t id) { return std::ranges::find(COIN_BRANCHES, id) != COIN_BRANCHES.end(); }

// Judges the window by its later end, since the transaction could still be mined there. With NU1
// at block 100, a target of 95 passes with an expiry of 99 but is refused with an expiry of 100. A
// network without an NU1 height passes.
Result<void> check_before_nu1(const Window& window) {
  const auto nu1 = params::nu1_height(window.network);
  if (!nu1 || window.last_height() < *nu1) return {};
  return fail(error::ShieldedOnly{
      fmt::format("transparent payments are not allowed on {} from block {}; pay a Sapling address",
                  name_of(window.network), *nu1)});
}

Result<std::uint32_t> branch_of(const Window& window) {
  const std::uint32_t id = window.branch_at(window.target_height);
  // The signatures commit to a single branch id, so a window whose ends lie in two branches is
  // refused, even if both are in the list.
  if (is_coin_branch(id) && window.branch_at(window.expiry_height) == id) return id;
  return fail(error::Internal{fmt::format("unexpected branch id {:#x}", id)});
}

Result<keys::TransparentAddress> change_address(const std::optional<keys::Hash160>& change_hash) {
  if (!change_hash) return fail(error::Internal{"change without change address"});
  return keys::TransparentAddress{.hash = *change_hash};
}

}  // namespace

std::uint32_t Window::branch_at(std::uint32_t height) const {
  return consensus_id(params::branch_id_for(network, height));
}

Result<BuiltTransaction> build_and_sign(const Window& window, const TxPlan& plan,
                                        const keys::TransparentAddress& payee,
                                        const std::optional<keys::Hash160>& change_hash,
                                        const KeyLookup& key_of) {
  TRY(check_plan(plan));
  // Comes before branch_of so that a window reaching NU1 gets the refusal that tells the user what
  // to pay instead, not an internal error about a branch id.
  TRY(check_before_nu1(window));
  const std::uint32_t branch_id = TRY(branch_of(window));

  zcash::Builder builder({.branch_id = branch_id, .expiry_height = window.expiry_height});
  TRY(add_inputs(builder, plan.inputs, key_of));
  TRY(check_amount(plan.amount));
  TRY(during("output", builder.add_transparent_output(payee, plan.amount)));
  if (plan.change > 0) {
    const keys::TransparentAddress own = TRY(change_address(change_hash));
    TRY(check_amount(plan.change));
    TRY(during("change", builder.add_transparent_output(own, plan.change)));
  }

  // build consumes the builder, so every input and output has to be added before this point.
  const BuiltTransaction built = serialized(TRY(during("signing", std::move(builder).build(plan.fee))));
  TRY(reparse_check(built.raw, plan, payee, change_hash));
  return built;
}

Result<void> reparse_check(ByteView raw, const TxPlan& plan, const keys::TransparentAddress& payee,
                           const std::optional<keys::Hash160>& change_hash) {
  const zcash::Transaction tx = TRY(reparse(raw));
  if (tx.format != zcash::TxFormat::V5 || !is_coin_branch(tx.branch_id))
    return fail(error::Internal{"reparsed tx has wrong version/branch"});
  if (tx.sapling || tx.orchard) return fail(error::Internal{"unexpected shielded data"});
  if (tx.inputs.empty() && tx.outputs.empty()) return fail(error::Internal{"no transparent bundle"});
  if (tx.inputs.size() != plan.inputs.size()) return fail(error::Internal{"input count mismatch"});

  // The payment first, then the change, as build_and_sign adds them: the comparison of the two
  // lists below depends on order.
  std::vector<zcash::TxOut> expected = {{plan.amount, payee.script()}};
  if (plan.change > 0) {
    const keys::TransparentAddress own = TRY(change_address(change_hash));
    expected.push_back({plan.change, own.script()});
  }
  if (tx.outputs.size() != expected.size()) return fail(error::Internal{"output count mismatch"});
  if (tx.outputs != expected) return fail(error::Internal{"output mismatch after signing"});

  // Serialized inputs carry no values, so the fee is worked out from the plan's coins and the
  // parsed outputs. Coins of 100,000 zats with outputs of 60,000 and 30,000 must go with a planned
  // fee of 10,000. The sums are 128 bits wide and cannot wrap.
  if (total_value(plan.inputs) != total_value(tx.outputs) + plan.fee || plan.fee > FEE_CAP)
    return fail(error::Internal{"fee mismatch after signing"});
  return {};
}

Result<Bytes32> txid_to_internal(std::string_view txid) {
  return TRY_OR(zcash::TxId::parse(txid), error::Internal{fmt::format("bad txid {}", txid)}).bytes;
}

std::string txid_hex(const Bytes32& txid) { return zcash::TxId{txid}.fmt(); }

// MAX_MONEY itself is accepted, and so is zero; the dust limit is left to check_plan.
Result<std::uint64_t> check_amount(std::uint64_t value) {
  if (value > zcash::MAX_MONEY) return fail(error::Internal{"amount out of range"});
  return value;
}

// Stops at the first coin that fails, with the earlier ones already in the builder, so a caller
// must drop the builder after an error.
Result<void> add_inputs(zcash::Builder& builder, std::span<const Coin> coins, const KeyLookup& key_of) {
  for (const Coin& coin : coins) {
    const keys::SecretKey key = TRY_OR(key_of(coin.address), error::Internal{"no key for " + coin.address});
    TRY(check_amount(coin.value));
    const Bytes32 txid = TRY(txid_to_internal(coin.txid));
    TRY(during("input", builder.add_transparent_input(key, {{txid}, coin.vout}, coin.value)));
  }
  return {};
}

BuiltTransaction serialized(const zcash::Transaction& tx) {
  return {txid_hex(tx.id.bytes), zcash::serialize(tx), tx.expiry_height};
}

// Only parses. Whether the result is the intended transaction is for the caller to compare, as
// reparse_check does.
Result<zcash::Transaction> reparse(ByteView raw) {
  return during("reparse", zcash::parse_transaction(raw, BRANCH_IDS));
}

}  // namespace brimlet::tx
