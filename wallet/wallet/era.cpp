/*
 * Tells what the network's upgrades allow in the next block and words the refusals for what they
 * do not. The expiry methods either return a height or fail with one of these refusals. The other
 * refusal methods only build an error, and the caller decides when to fail with it. Their texts
 * are put together from the network's own address prefixes and upgrade heights.
 */
#include "wallet/wallet/era.h"

#include <fmt/core.h>

#include "wallet/params.h"
#include "wallet/protocol/prefixes.h"

namespace brimlet::wallet {
namespace {

// Every network other than Mainnet shares the second form.
std::string_view transparent_start(Network network) { return network == Network::Mainnet ? "N1…" : "nm…"; }
// The 1 is the Bech32 separator between prefix and data.
std::string unified_start(Network network) {
  return fmt::format("{}1…", prefixes_of(network).unified_address);
}
std::string sapling_start(Network network) {
  return fmt::format("{}1…", prefixes_of(network).sapling_address);
}

/// Empty where there is no block to name, because NU2 is not scheduled or has always held.
std::string nu2_suffix(Network network) {
  const auto nu2 = params::nu2_height(network);
  return nu2 && !params::is_orchard_only(network) ? fmt::format(" from block {} (NU2)", *nu2) : "";
}

// Returns a clause for the refusals below, not a yes or no like the params function of the same
// name. With NU2 at block 900 it ends in "is Orchard only from block 900 (NU2)"; on a network that
// was always Orchard only, the block is left out.
std::string is_orchard_only(Network network) {
  return fmt::format("Brimlet {} is Orchard only{}", name_of(network), nu2_suffix(network));
}

}  // namespace

// Asks about the next block, not the last one mined, because a new transaction can be mined there
// at the earliest.
bool Era::orchard_open() const { return params::nu1_active(network, next_block); }

bool Era::sapling_allowed() const { return !params::nu2_active(network, next_block); }

// Passes true where plan_expiry works out whether the plan has transparent outputs. Takes its
// target from the caller instead of using next_block.
Result<std::uint32_t> Era::transparent_expiry(std::uint32_t target) const {
  return TRY_OR(params::expiry_for(network, target, true), transparent_refusal("this payment"));
}

Result<std::uint32_t> Era::plan_expiry(const shield::ShieldedPlan& plan) const {
  const shield::PlanShape shape = plan.shape();
  // No expiry reaches into the next branch, so a plan with Sapling parts cannot outlive Sapling.
  const std::uint32_t expiry = TRY_OR(params::expiry_for(network, next_block, shape.transparent_outputs > 0),
                                      transparent_refusal("this payment"));
  // A plan may have been previewed before NU2 and confirmed after it, so Sapling is checked again
  // here. The expiry comes first, so a plan refused on both counts gets the transparent refusal.
  if (shape.has_sapling() && !sapling_allowed()) return fail(sapling_plan_refusal());
  return expiry;
}

WalletError Era::transparent_refusal(std::string_view subject) const {
  // Once Sapling has closed, suggesting a Sapling address would only lead to the next refusal.
  const std::string instead = sapling_allowed()
                                  ? fmt::format("a unified ({}) or Sapling ({}) address",
                                                unified_start(network), sapling_start(network))
                                  : fmt::format("a unified address ({})", unified_start(network));
  return error::ShieldedOnly{fmt::format(
      "{} is a transparent address. Brimlet payments are shielded: transparent addresses ({}) only "
      "receive mined coins. Pay {} instead. To spend mined coins, shield them first.",
      subject, transparent_start(network), instead)};
}

WalletError Era::orchard_start_refusal(std::string_view subject) const {
  const auto nu1 = params::nu1_height(network);
  // Without a scheduled height there is no block to name, so the text names the upgrade itself.
  // With NU1 at block 500 it reads "start at block 500".
  const std::string start =
      nu1 ? fmt::format("block {}", *nu1) : "NU1, which this Regtest node does not schedule";
  return error::Refused{
      fmt::format("{}: Orchard payments start at {} (the network upgrade NU1). Until then pay a "
                  "Sapling address, or a unified address that has a Sapling receiver.",
                  subject, start)};
}

WalletError Era::sapling_refusal(std::string_view address) const {
  return error::OrchardOnly{
      fmt::format("{} has no Orchard receiver. {}: no transaction can pay a Sapling address. "
                  "Ask for a unified address ({}) instead.",
                  address, is_orchard_only(network), unified_start(network))};
}

WalletError Era::no_sapling_addresses_refusal() const {
  return error::OrchardOnly{
      fmt::format("{} and has no Sapling addresses: give payers the unified address ({}) instead",
                  is_orchard_only(network), unified_start(network))};
}

// Asks for a new preview because a fresh plan is made under the rules that hold now.
WalletError Era::sapling_plan_refusal() const {
  return error::OrchardOnly{fmt::format(
      "this payment spends or creates a Sapling note, and {}; preview it again", is_orchard_only(network))};
}

// Offers no alternative, since the notes stay where they are; balance_of reports them as
// sapling_locked from then on.
WalletError Era::sapling_move_refusal() const {
  return error::OrchardOnly{fmt::format("{}: Sapling notes can no longer be spent, so they cannot be moved",
                                        is_orchard_only(network))};
}

}  // namespace brimlet::wallet
