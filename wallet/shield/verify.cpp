/*
 * Parses the raw bytes of a built transaction and holds them against the plan, stopping at the
 * first difference. The rules of the era come first, then the transparent side, then spends and
 * outputs of both shielded pools, and the fee last. What the plan should yield in each shielded
 * pool is gathered as a multiset of address and value, and so is what the outgoing keys recover,
 * so equality ignores order but counts duplicates. Plan differences are Internal errors, while
 * breaches of the pool rules have errors of their own.
 */
#include "wallet/shield/verify.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "platform/codec/hex.h"
#include "wallet/params.h"
#include "wallet/shield/receivers.h"
#include "zcash/tree.h"

namespace brimlet::shield {
namespace {

using zcash::Orchard;
using zcash::Sapling;
using zcash::Transaction;

/// Who is paid how much in one pool, in no order: the builder shuffles its outputs.
using Outputs = std::multiset<std::pair<zcash::RawAddress, std::uint64_t>>;

struct ExpectedOutputs {
  Outputs sapling;
  Outputs orchard;
};

auto mismatch(std::string text) { return fail(error::Internal{std::move(text)}); }

// Passes when there is no Sapling bundle. Otherwise the last height of the window decides, not the
// target: with NU2 active from 1000, a transaction built for 990 that can be mined up to 1010 is
// refused.
Result<void> check_sapling_era(const Transaction& tx, const tx::Window& window, bool sapling_allowed) {
  if (!tx.sapling) return {};
  if (!sapling_allowed)
    return fail(
        error::OrchardOnly{"the built transaction has a Sapling bundle on a network without Sapling"});
  if (params::nu2_active(window.network, window.last_height()))
    return fail(error::OrchardOnly{
        "the built transaction has a Sapling bundle that could be mined where the network is Orchard only"});
  return {};
}

Result<void> check_branch(const Transaction& tx, const tx::Window& window) {
  // The id must fit both ends of the window. If an upgrade fell between target and expiry, the two
  // branches would differ and no single id could pass.
  if (tx.format != zcash::TxFormat::V5 || tx.branch_id != window.branch_at(window.target_height) ||
      tx.branch_id != window.branch_at(window.expiry_height))
    return mismatch("wrong version/branch");
  return {};
}

Result<void> check_transparent(const Transaction& tx, Network network, const ShieldedPlan& plan) {
  if (tx.inputs.size() != plan.coins.size()) return mismatch("transparent input count mismatch");

  std::vector<zcash::TxOut> expected;
  for (const auto& [recipient, amount] : plan.payments()) {
    if (recipient.kind != Recipient::Kind::Transparent) continue;
    const keys::TransparentAddress payee = TRY(keys::parse_destination(network, recipient.address));
    expected.push_back({amount, payee.script()});
  }
  // Vectors compare in order, so the outputs must follow the order of `payments()`, unlike the
  // shuffled shielded ones. As change is not in the list, an output that returns value to a
  // transparent address fails too.
  if (tx.outputs != expected) return mismatch("transparent outputs differ from the plan");
  // Judged at the expiry height, since the transaction may be mined that late.
  if (!tx.outputs.empty() && params::nu1_active(network, tx.expiry_height))
    return fail(error::ShieldedOnly{"transparent outputs after the shielded-only activation"});
  return {};
}

Result<ExpectedOutputs> expected_outputs(Network network, const ShieldedPlan& plan,
                                         const Sapling::FullViewingKey& sapling_key,
                                         const Orchard::FullViewingKey& orchard_key) {
  ExpectedOutputs expected;
  Outputs& own = plan.orchard_change ? expected.orchard : expected.sapling;
  const zcash::RawAddress change_address =
      plan.orchard_change ? orchard_key.change_address().bytes() : sapling_key.change_address().bytes();
  // Without a recipient the amount itself returns to the wallet, as an entry separate from the
  // change: amount 70 and change 5 give two entries for one address, not a single 75.
  if (!plan.recipient) own.emplace(change_address, plan.amount);
  // An entry of 0 could not be matched, because recovery drops outputs without value.
  if (plan.change > 0) own.emplace(change_address, plan.change);

  for (const auto& [recipient, amount] : plan.payments()) {
    if (recipient.kind == Recipient::Kind::Sapling) {
      const auto receiver = TRY(sapling_receiver(network, recipient.address));
      expected.sapling.emplace(receiver.bytes(), amount);
    } else if (recipient.kind == Recipient::Kind::Orchard) {
      const auto receiver = TRY(orchard_receiver(network, recipient.address));
      expected.orchard.emplace(receiver.bytes(), amount);
    }
  }
  return expected;
}

/// Every planned note has to be spent, each by a spend of its own.
template <class Pool>
Result<void> check_spends(const Transaction& tx, const std::vector<NoteRecKey>& planned) {
  // Each match takes one entry out, so a nullifier planned twice needs two spends. Nullifiers left
  // over are not an error here: every Orchard action carries a spend, and padding brings dummy
  // ones.
  std::multiset<std::string> shown;
  if (const auto& bundle = Pool::bundle(tx))
    for (const auto& spend : Pool::spends(*bundle)) shown.insert(platform::to_hex(spend.nullifier));
  for (const NoteRecKey& note : planned)
    if (shown.extract(note.nullifier).empty())
      return mismatch(fmt::format("{} spends differ from the plan", Pool::NAME));
  return {};
}

Result<void> check_orchard_bundle(const Transaction& tx, const tx::Window& window, const ShieldedPlan& plan,
                                  const Outputs& expected) {
  const bool spends = !plan.orchard_notes.empty();
  // Outputs alone also call for a bundle, as when coins are shielded into Orchard.
  const bool planned = spends || !expected.empty();
  if (!tx.orchard) {
    if (planned) return mismatch("the Orchard bundle is missing");
    return {};
  }
  if (!params::nu1_active(window.network, window.target_height))
    return mismatch("an Orchard bundle before NU1");
  if (!planned) return mismatch("unexpected Orchard bundle");
  TRY(check_spends<Orchard>(tx, plan.orchard_notes));
  // No note can be proven to lie in an empty tree. The anchor matters only with real spends, so a
  // bundle that just receives is not held to this.
  if (spends && tx.orchard->anchor == zcash::empty_root<Orchard>())
    return mismatch("Orchard spends with an empty anchor");
  return {};
}

/// The outputs that the wallet's outgoing keys open. Padding either does not open or carries no value.
template <class Pool>
Outputs recovered_outputs(const Transaction& tx, const zcash::FullViewingKey<Pool>& key) {
  Outputs recovered;
  const auto& bundle = Pool::bundle(tx);
  if (!bundle) return recovered;

  const auto external = key.ovk(zcash::Scope::External);
  const auto internal = key.ovk(zcash::Scope::Internal);
  for (const auto& output : Pool::outputs(*bundle)) {
    // The external key is tried first, then the internal one, so an output sealed under either
    // scope is found.
    auto plaintext = Pool::recover(external, output);
    if (!plaintext) plaintext = Pool::recover(internal, output);
    if (plaintext && plaintext->note.value > 0)
      recovered.emplace(plaintext->note.recipient.bytes(), plaintext->note.value);
  }
  return recovered;
}

// A planned output that neither key opens is absent from the recovered set, and so fails the
// comparison.
template <class Pool>
Result<void> check_outputs(const Transaction& tx, const zcash::FullViewingKey<Pool>& key,
                           const Outputs& expected) {
  if (recovered_outputs(tx, key) != expected)
    return mismatch(fmt::format("{} outputs differ from the plan", Pool::NAME));
  return {};
}

Result<void> check_fee(const Transaction& tx, const ShieldedPlan& plan) {
  // Wide and signed, because the difference of two unsigned totals may be negative before the pool
  // balances are added. A balance is positive when value leaves its pool: coins of 100000, no
  // transparent outputs and a Sapling balance of -85000 leave a fee of 15000.
  __extension__ using Signed = __int128;
  Signed fee =
      static_cast<Signed>(tx::total_value(plan.coins)) - static_cast<Signed>(tx::total_value(tx.outputs));
  if (tx.sapling) fee += tx.sapling->value_balance;
  if (tx.orchard) fee += tx.orchard->value_balance;
  if (fee != plan.fee || plan.fee > tx::FEE_CAP)
    return mismatch(fmt::format("fee after build is {}, plan says {}", fee, plan.fee));
  return {};
}

}  // namespace

Result<void> verify_built_transaction(Network network, std::uint32_t target_height, bool sapling_allowed,
                                      ByteView raw, const ShieldedPlan& plan,
                                      const Sapling::FullViewingKey& sapling_key,
                                      const Orchard::FullViewingKey& orchard_key) {
  const Transaction tx = TRY(tx::reparse(raw));
  // The expiry comes from the parsed transaction, so the window checks judge what was really
  // built.
  const tx::Window window{network, target_height, tx.expiry_height};
  TRY(check_sapling_era(tx, window, sapling_allowed));
  TRY(check_branch(tx, window));
  TRY(check_transparent(tx, network, plan));

  // Needed before the Orchard check, which learns from the expected outputs whether a bundle must
  // exist.
  const ExpectedOutputs expected = TRY(expected_outputs(network, plan, sapling_key, orchard_key));
  TRY(check_spends<Sapling>(tx, plan.sapling_notes));
  TRY(check_orchard_bundle(tx, window, plan, expected.orchard));
  TRY(check_outputs(tx, sapling_key, expected.sapling));
  TRY(check_outputs(tx, orchard_key, expected.orchard));
  return check_fee(tx, plan);
}

}  // namespace brimlet::shield
