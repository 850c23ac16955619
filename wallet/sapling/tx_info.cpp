/*
 * Builds the view of a transaction in layers. The transparent inputs and outputs are listed first,
 * then each shielded bundle present adds its size, its value balance and the payments that the
 * outgoing keys can read. Both pools append to the one `sent_to` list, Sapling before Orchard.
 */
#include "wallet/sapling/tx_info.h"

#include <utility>

#include "wallet/orchard_pool/address.h"
#include "wallet/sapling/address.h"

namespace brimlet::sapling {
namespace {

using orchard_pool::encode_address;
using sapling::encode_address;
using zcash::Orchard;
using zcash::Sapling;

void add_transparent_part(Network network, const zcash::Transaction& tx, TxInfo& info) {
  info.coinbase = tx.is_coinbase();
  // The input of a coinbase names no earlier output, so `inputs` stays empty for one.
  if (!info.coinbase) {
    for (const auto& input : tx.inputs)
      info.inputs.emplace_back(input.prevout.txid.fmt(), input.prevout.index);
  }
  for (const auto& output : tx.outputs)
    info.outputs.emplace_back(output.value, script_address(network, output.script));
}

/// Leaves out change, payments to itself and the empty outputs that pad a bundle.
template <class Pool>
void add_payments_to_others(Network network, const zcash::Transaction& tx,
                            const viewkey::PoolKeys<Pool>& keys, TxInfo& info) {
  // A copy, so dropping the last key below leaves the wallet's own set whole.
  auto ovks = keys.ovks();
  // A Sapling payment is always made with the external key.
  if (zcash::IS_SAPLING<Pool> && !ovks.empty()) ovks.pop_back();
  for (const auto& output : recover_outputs<Pool>(tx, ovks)) {
    // The order of the tests matters: without outgoing keys nothing is recovered, `output` is
    // empty, and `keys.full()` is not dereferenced.
    if (output && output->note.value != 0 && !keys.full()->scope_of(output->note.recipient))
      info.sent_to.emplace_back(encode_address(network, output->note.recipient), output->note.value);
  }
}

}  // namespace

TxInfo tx_info_view(Network network, const zcash::Transaction& tx, std::string txid,
                    std::optional<std::uint32_t> height, std::optional<std::int64_t> time,
                    const viewkey::ViewingKeys& keys) {
  TxInfo info{.txid = std::move(txid), .height = height, .time = time};
  add_transparent_part(network, tx, info);
  if (tx.sapling) {
    info.sapling_spends = static_cast<std::uint32_t>(tx.sapling->spends.size());
    info.sapling_value_balance = tx.sapling->value_balance;
    add_payments_to_others(network, tx, keys.sapling, info);
  }
  if (tx.orchard) {
    info.orchard_actions = static_cast<std::uint32_t>(tx.orchard->actions.size());
    info.orchard_value_balance = tx.orchard->value_balance;
    add_payments_to_others(network, tx, keys.orchard, info);
  }
  return info;
}

}  // namespace brimlet::sapling
