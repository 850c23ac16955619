/*
 * Decides whether a raw transaction may wait for the next block, and keeps the mempool true to
 * that when the tip moves. accept parses the bytes, looks up the id and then checks form, context,
 * fee and authority; the first failure ends the work with its reason, and a transaction that
 * passes joins chain.mempool. The context check yields the coins being spent, in input order, and
 * the fee and signature checks build on that list. review_mempool repeats the context check alone.
 */
#include "tests/node/judge.h"

#include <fmt/core.h>

#include <utility>

#include "platform/crypto/hash.h"
#include "tests/support/sapling_parameters.h"
#include "tests/support/signatures.h"
#include "zcash/digest.h"
#include "zcash/script.h"
#include "zcash/verifier.h"

namespace test::node {
namespace {

using platform::Result;
using zcash::Orchard;
using zcash::Sapling;
using zcash::Transaction;
using zcash::TxOut;

// The judge has its own numbers and its own fee formula, so that a mistake in the wallet's shows.
constexpr std::uint32_t COINBASE_MATURITY = 100;
constexpr std::uint32_t MAX_EXPIRY_HEIGHT = 499'999'999;
constexpr std::uint64_t DUST_LIMIT = 54;
constexpr std::int64_t FEE_PER_ACTION = 5'000;
constexpr std::size_t MIN_CHARGED_ACTIONS = 2;
constexpr std::size_t INPUT_BYTES_PER_ACTION = 150;
constexpr std::size_t OUTPUT_BYTES_PER_ACTION = 34;
// An input has an outpoint of 36 bytes, one byte for the script's length and a sequence of 4; an
// output has a value of 8 bytes and one length byte, hence 9.
constexpr std::size_t INPUT_BYTES_BESIDE_SCRIPT = 41;
constexpr std::size_t OUTPUT_BYTES_BESIDE_SCRIPT = 9;
constexpr std::int64_t MAX_FEE = 1'000'000;

template <class... Values>
auto refuse(fmt::format_string<Values...> reason, Values&&... values) {
  return platform::fail(platform::Error{fmt::format(reason, std::forward<Values>(values)...)});
}

Result<void> check_form(const Transaction& tx) {
  if (tx.format != zcash::TxFormat::V5) return refuse("only version 5 transactions are accepted");
  if (tx.is_coinbase()) return refuse("a coinbase cannot be broadcast");
  if (tx.expiry_height > MAX_EXPIRY_HEIGHT) return refuse("the expiry is no height");
  if (tx.outputs.empty() && !tx.sapling && !tx.orchard) return refuse("no outputs");
  for (const TxOut& output : tx.outputs) {
    if (!zcash::TransparentAddress::from_script(output.script)) return refuse("non-standard output script");
    if (output.value < DUST_LIMIT) return refuse("dust output");
  }
  return {};
}

Result<void> check_era(const Schedule& schedule, std::uint32_t height, const Transaction& tx) {
  if (tx.branch_id != schedule.branch_at(height))
    return refuse("wrong branch id {:08x} for block {}", tx.branch_id, height);
  // Zero means no expiry. Otherwise the expiry is the last block that may hold the transaction, so
  // an expiry of 2 still passes for block 2.
  if (tx.expiry_height != 0 && tx.expiry_height < height)
    return refuse("expired at block {}", tx.expiry_height);
  // The lock time is read as a height: 1 passes for block 2, and 2 does not.
  if (tx.lock_time >= height) return refuse("not final before {}", tx.lock_time);
  if (tx.orchard && !schedule.nu1_at(height)) return refuse("Orchard is not open before NU1");
  if (!tx.outputs.empty() && schedule.nu1_at(height))
    return refuse("transparent outputs are closed from NU1");
  if (tx.sapling && schedule.nu2_at(height)) return refuse("Sapling is closed from NU2");
  return {};
}

/// The outputs that the inputs spend.
Result<std::vector<TxOut>> check_inputs(const Chain& chain, const Transaction& tx) {
  // Starts with what the mempool spends, so that the one insert below finds both a clash with a
  // waiting transaction and an input listed twice in this one.
  std::set<zcash::OutPoint> taken;
  for (const Entry& entry : chain.mempool)
    for (const zcash::TxIn& input : entry.tx.inputs) taken.insert(input.prevout);

  std::vector<TxOut> spent;
  for (const zcash::TxIn& input : tx.inputs) {
    const Coin* coin = chain.unspent(input.prevout);
    if (coin == nullptr) return refuse("missing or spent input");
    if (!taken.insert(input.prevout).second) return refuse("input is spent twice");
    // A reward of block 2 is refused while the tip is 100, as 101 - 2 = 99, and passes once the
    // tip is 101.
    if (coin->coinbase && chain.height() + 1 - coin->height < COINBASE_MATURITY)
      return refuse("immature coinbase input");
    spent.push_back(coin->output);
  }
  return spent;
}

// Version 5 has one anchor for all Sapling spends, so the first speaks for them all. Null means
// that there are no spends and nothing to look up.
const Bytes32* anchor_of(const zcash::SaplingBundle& bundle) {
  return bundle.spends.empty() ? nullptr : &bundle.spends.front().anchor;
}
const Bytes32* anchor_of(const zcash::OrchardBundle& bundle) { return &bundle.anchor; }

template <class Pool>
Result<void> check_spends(const Chain& chain, const Transaction& tx) {
  const auto& bundle = Pool::bundle(tx);
  if (!bundle) return {};
  const Bytes32* anchor = anchor_of(*bundle);
  if (anchor != nullptr && !chain.pool<Pool>().is_anchor(*anchor))
    return refuse("unknown {} anchor", Pool::NAME);

  std::set<Bytes32> taken;
  for (const Entry& entry : chain.mempool) {
    if (const auto& waiting = Pool::bundle(entry.tx))
      for (const auto& spend : Pool::spends(*waiting)) taken.insert(spend.nullifier);
  }
  for (const auto& spend : Pool::spends(*bundle)) {
    if (chain.pool<Pool>().is_spent(spend.nullifier) || !taken.insert(spend.nullifier).second)
      return refuse("{} nullifier is used already", Pool::NAME);
  }
  return {};
}

/// All that depends on the tip and the mempool. Returns the outputs that the inputs spend.
Result<std::vector<TxOut>> check_context(const Chain& chain, const Transaction& tx) {
  // Goes first, so that a pool closed at this height is reported as such and not as an unknown
  // anchor.
  TRY(check_era(chain.schedule, chain.height() + 1, tx));
  TRY(check_spends<Sapling>(chain, tx));
  TRY(check_spends<Orchard>(chain, tx));
  return check_inputs(chain, tx);
}

/// The fee of ZIP 317.
std::int64_t conventional_fee(const Transaction& tx) {
  std::size_t input_bytes = 0;
  std::size_t output_bytes = 0;
  for (const zcash::TxIn& input : tx.inputs) input_bytes += INPUT_BYTES_BESIDE_SCRIPT + input.script.size();
  for (const TxOut& output : tx.outputs) output_bytes += OUTPUT_BYTES_BESIDE_SCRIPT + output.script.size();

  // Both divisions round up, and the larger side counts, not the sum. A P2PKH output has 9 + 25 =
  // 34 bytes and makes one action; three make 102 bytes, three actions and a fee of 15,000.
  std::size_t actions = std::max((input_bytes + INPUT_BYTES_PER_ACTION - 1) / INPUT_BYTES_PER_ACTION,
                                 (output_bytes + OUTPUT_BYTES_PER_ACTION - 1) / OUTPUT_BYTES_PER_ACTION);
  if (tx.sapling) actions += std::max(tx.sapling->spends.size(), tx.sapling->outputs.size());
  if (tx.orchard) actions += tx.orchard->actions.size();
  return FEE_PER_ACTION * static_cast<std::int64_t>(std::max(actions, MIN_CHARGED_ACTIONS));
}

Result<std::uint64_t> check_fee(const Transaction& tx, std::span<const TxOut> spent) {
  // A positive value balance is what a pool gives to the transaction. The sum is signed so that
  // overspending shows as a negative fee, which the first comparison refuses; what is returned is
  // at least 10,000.
  std::int64_t fee =
      (tx.sapling ? tx.sapling->value_balance : 0) + (tx.orchard ? tx.orchard->value_balance : 0);
  for (const TxOut& coin : spent) fee += static_cast<std::int64_t>(coin.value);
  for (const TxOut& output : tx.outputs) fee -= static_cast<std::int64_t>(output.value);
  if (fee < conventional_fee(tx)) return refuse("fee {} is below {}", fee, conventional_fee(tx));
  if (fee > MAX_FEE) return refuse("fee {} is absurdly high", fee);
  return fee;
}

/// Only the standard spend of a P2PKH coin passes: a signature under SIGHASH_ALL, and the coin's key.
bool unlocks(ByteView input_script, const TxOut& coin, const Bytes32& digest) {
  zcash::ByteReader pushes(input_script);
  const auto signature = pushes.blob();
  const auto key = pushes.blob();
  // The last byte of the signature push is the hash type, which is compared and then cut off
  // before the verification. Emptiness is tested earlier because back() needs a byte, and at_end
  // refuses anything after the key.
  return signature && key && pushes.at_end() && !signature->empty() &&
         signature->back() == zcash::SIGHASH_ALL &&
         zcash::p2pkh_script(platform::hash160(*key)) == coin.script &&
         verify_signature(*key, digest, signature->first(signature->size() - 1));
}

Result<void> check_authority(const Transaction& tx, std::span<const TxOut> spent) {
  // check_inputs gave one coin for each input, so one index fits inputs, coins and digests. A
  // wholly shielded transaction has none, and the loop does nothing.
  const std::vector<Bytes32> digests = signature_digests(tx, spent).inputs;
  for (std::size_t i = 0; i < spent.size(); ++i)
    if (!unlocks(tx.inputs[i].script, spent[i], digests.at(i))) return refuse("bad signature of input {}", i);

  const auto shielded = verify_shielded(tx, spent, tx.sapling ? &sapling_parameters() : nullptr);
  if (!shielded) return refuse("bad shielded part: {}", shielded.error().message);
  return {};
}

}  // namespace

Result<zcash::TxId> accept(Chain& chain, ByteView raw) {
  const auto tx = zcash::parse_transaction(raw, COIN_BRANCHES);
  if (!tx) return refuse("malformed transaction: {}", tx.error().message);
  if (const auto known = chain.find(tx->id))
    return refuse("transaction already exists in {}", known->height ? "the chain" : "mempool");

  TRY(check_form(*tx));
  const std::vector<TxOut> spent = TRY(check_context(chain, *tx));
  const std::uint64_t fee = TRY(check_fee(*tx, spent));
  TRY(check_authority(*tx, spent));
  chain.mempool.push_back({*tx, fee});
  return tx->id;
}

void review_mempool(Chain& chain) {
  // The mempool is emptied first and refilled in its old order, as an entry still in it would
  // clash with its own inputs and nullifiers. Entries without a fee stay unchecked; those from
  // accept carry one of at least 10,000.
  for (Entry& entry : std::exchange(chain.mempool, {}))
    if (!entry.fee || check_context(chain, entry.tx)) chain.mempool.push_back(std::move(entry));
}

}  // namespace test::node
