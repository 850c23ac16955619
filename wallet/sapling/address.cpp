/*
 * Converts Sapling addresses to Bech32 text and back, and finds the transparent address that an
 * output script pays; the network decides the prefix or the encoding.
 */
#include "wallet/sapling/address.h"

#include "platform/codec/bech32.h"
#include "platform/text.h"
#include "wallet/keys/transparent.h"
#include "wallet/protocol/prefixes.h"

namespace brimlet::sapling {

std::string encode_address(Network network, const Address& address) {
  return platform::to_bech32(prefixes_of(network).sapling_address, address.bytes(),
                             platform::Bech32Checksum::Classic);
}

std::optional<Address> decode_address(Network network, std::string_view text) {
  const auto decoded = platform::from_bech32(platform::trim(text));  // Under either checksum.
  // The prefix ties the text to its network: a well-formed address with any other prefix decodes,
  // then gives nothing here.
  if (!decoded || decoded->prefix != prefixes_of(network).sapling_address) return std::nullopt;
  return Address::from_bytes(decoded->data);
}

std::optional<std::string> script_address(Network network, ByteView script) {
  const auto address = zcash::TransparentAddress::from_script(script);
  if (!address) return std::nullopt;
  return keys::encode_transparent(network, *address);
}

}  // namespace brimlet::sapling
