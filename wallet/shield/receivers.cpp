/*
 * Turns a recipient's address and memo texts into the typed values of the pools, giving an error
 * when a text does not decode.
 */
#include "wallet/shield/receivers.h"

#include "platform/codec/hex.h"
#include "wallet/orchard_pool/address.h"
#include "wallet/protocol/memo.h"
#include "wallet/sapling/address.h"

namespace brimlet::shield {

Result<zcash::Sapling::Address> sapling_receiver(Network network, const std::string& address) {
  return TRY_OR(sapling::decode_address(network, address), error::InvalidAddress{address});
}

Result<zcash::Orchard::Address> orchard_receiver(Network network, const std::string& unified_address) {
  const auto receivers = TRY(orchard_pool::decode_unified(network, unified_address));
  // An empty result and an address without an Orchard part share one error; the decoder's own
  // failure passes through unchanged.
  if (receivers && receivers->orchard) return *receivers->orchard;
  return fail(error::InvalidAddress{unified_address + " has no Orchard receiver"});
}

Result<zcash::MemoBytes> memo_bytes(std::string_view hex) {
  // Text that is not hex and bytes that cannot be padded give the same Internal error.
  const Bytes start = TRY_OR(platform::from_hex(hex), error::Internal{"memo"});
  return TRY_OR(memo::MemoBytes::padded(start), error::Internal{"memo"}).bytes;
}

}  // namespace brimlet::shield
