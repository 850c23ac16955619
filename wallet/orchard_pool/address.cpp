/*
 * Writes Orchard and Sapling receivers as unified address text, and reads such text back into the
 * receivers that the wallet knows. Reading has three outcomes: an error for an address that is
 * recognised but unusable here, nothing for text that may be another kind of address, and
 * otherwise the receivers. The prefix table ties the text to a network in both directions.
 */
#include "wallet/orchard_pool/address.h"

#include <fmt/core.h>

#include "platform/codec/hex.h"
#include "platform/text.h"
#include "wallet/protocol/prefixes.h"
#include "zcash/unified.h"

namespace brimlet::orchard_pool {
namespace {

namespace unified = zcash::unified;
using unified::Typecode;
using SaplingAddress = zcash::Address<zcash::Sapling>;

// Lower-cased first, as Bech32 text may be all upper case. The 1 is the separator after the
// prefix. This coin's own prefixes begin with nu, so none of its addresses match.
bool looks_like_zcash(std::string_view text) {
  const std::string lower = platform::ascii_lower_case(text);
  return lower.starts_with("u1") || lower.starts_with("utest1") || lower.starts_with("uregtest1");
}

Result<UnifiedReceivers> receivers_of(const unified::Container& container, std::string_view text) {
  const auto invalid = [&](std::string_view pool) {
    return error::InvalidAddress{fmt::format("{}: invalid {} receiver", text, pool)};
  };
  UnifiedReceivers receivers;
  if (const auto item = container.find(Typecode::Orchard))
    receivers.orchard = TRY_OR(Address::from_bytes(*item), invalid("Orchard"));
  if (const auto item = container.find(Typecode::Sapling))
    receivers.sapling = TRY_OR(SaplingAddress::from_bytes(*item), invalid("Sapling"));
  if (const auto item = container.find(Typecode::P2pkh))
    receivers.p2pkh = platform::to_array<sizeof(zcash::Hash160)>(*item);
  if (const auto item = container.find(Typecode::P2sh))
    receivers.p2sh = platform::to_array<sizeof(zcash::Hash160)>(*item);
  return receivers;
}

}  // namespace

Result<std::string> encode_unified(Network network, const Address& orchard,
                                   const std::optional<SaplingAddress>& sapling) {
  std::vector<unified::Item> items = {{Typecode::Orchard, orchard.bytes()}};
  if (sapling) items.emplace_back(Typecode::Sapling, sapling->bytes());
  auto text = unified::encode(prefixes_of(network).unified_address, std::move(items));
  if (!text) return fail(error::Internal{"unified address: " + text.error().message});
  return std::move(*text);
}

std::string encode_address(Network network, const Address& address) {
  return encode_unified(network, address).value_or(platform::to_hex(address.bytes()));
}

Result<std::optional<UnifiedReceivers>> decode_unified(Network network, std::string_view text) {
  text = platform::trim(text);
  // Must come before the table lookup: the prefix of a Zcash address is not in the table, so the
  // address would end as nothing instead of as this error.
  if (looks_like_zcash(text))
    return fail(error::InvalidAddress{fmt::format(
        "{} is a Zcash unified address; Brimlet unified addresses start with nu1 (Mainnet), nutest1 or "
        "nuregtest1",
        text)});

  const auto container = unified::decode(unified::Kind::Address, text);
  if (!container) return std::nullopt;
  const auto found = network_of_prefix(&Prefixes::unified_address, container->prefix);
  if (!found) return std::nullopt;
  // The network is judged before the receivers, so an address of another network fails as
  // WrongNetwork even when one of its receivers is invalid too.
  if (*found != network) return fail(error::WrongNetwork{std::string(name_of(*found)), network});
  return TRY(receivers_of(*container, text));
}

}  // namespace brimlet::orchard_pool
