/*
 * Derives transparent secret keys, and converts addresses and private keys to and from Base58Check
 * text. A payload begins with version bytes from the network's prefix table. Both readers test
 * these against the requested network first and then against the other set, so that a mix-up is
 * reported as WrongNetwork. Destination text that is not Base58Check is tried as a Bech32 form,
 * only to choose the fitting error.
 */
#include "wallet/keys/transparent.h"

#include <fmt/core.h>

#include "platform/codec/base58.h"
#include "platform/codec/bech32.h"
#include "platform/text.h"
#include "wallet/keys/bip32.h"
#include "wallet/params.h"
#include "wallet/protocol/prefixes.h"
#include "zcash/unified.h"

namespace brimlet::keys {
namespace {

using bip32::HARDENED;
using Kind = TransparentAddress::Kind;

constexpr std::uint32_t BIP44_PURPOSE = 44;

/// A version byte and the secret; a compressed key has a flag after them.
constexpr std::size_t UNCOMPRESSED_WIF_SIZE = 1 + SecretKey::SIZE;
constexpr std::uint8_t COMPRESSED_FLAG = 0x01;

/// The network that has other version bytes. Regtest shares Testnet's, and is taken for it.
Network other_than(Network network) {
  return network == Network::Mainnet ? Network::Testnet : Network::Mainnet;
}

const ByteArray<2>& version_of(Network network, Kind kind) {
  return kind == Kind::PublicKeyHash ? prefixes_of(network).p2pkh : prefixes_of(network).p2sh;
}

// Finds the kind whose version bytes open the payload and takes the rest as the hash. If the rest
// does not convert to a hash, the search goes on and ends with nothing.
std::optional<TransparentAddress> address_in(Network network, ByteView payload) {
  for (const Kind kind : {Kind::PublicKeyHash, Kind::ScriptHash}) {
    const auto& version = version_of(network, kind);
    if (!platform::text_of(payload).starts_with(platform::text_of(version))) continue;
    if (const auto hash = platform::to_array<sizeof(Hash160)>(payload.subspan(version.size())))
      return TransparentAddress{kind, *hash};
  }
  return std::nullopt;
}

/// Whether the text has the form of a Sapling, unified or TEX address of any of the coin's networks.
bool is_shielded_or_tex(std::string_view text) {
  const auto decoded = platform::from_bech32(text);
  if (!decoded) return false;
  // The prefix settles the kind, and the kind settles the checksum: classic Bech32 for Sapling,
  // the modified one for TEX. Once a prefix matches, a wrong checksum or length is final, and the
  // text ends up as an invalid address.
  if (network_of_prefix(&Prefixes::sapling_address, decoded->prefix))
    return decoded->checksum == platform::Bech32Checksum::Classic &&
           decoded->data.size() == sizeof(zcash::RawAddress);
  if (network_of_prefix(&Prefixes::tex_address, decoded->prefix))
    return decoded->checksum == platform::Bech32Checksum::Modified && decoded->data.size() == sizeof(Hash160);
  // A unified address has no single length to compare with, so its whole encoding is decoded
  // instead.
  return network_of_prefix(&Prefixes::unified_address, decoded->prefix) &&
         zcash::unified::decode(zcash::unified::Kind::Address, text);
}

}  // namespace

Result<SecretKey> derive_secret(Network network, ByteView seed, Scope scope, std::uint32_t index) {
  const auto chain = static_cast<std::uint32_t>(scope);
  // On Mainnet, with a scope value of 0 and index 5, the path is m/44'/8733'/0'/0/5. The first
  // three levels are hardened, the last two are not.
  auto secret = bip32::derive(
      seed, {HARDENED + BIP44_PURPOSE, HARDENED + params::coin_type(network), HARDENED, chain, index});
  if (!secret) return fail(error::Internal{"bip32: " + secret.error().message});
  if (index >= HARDENED) return fail(error::Internal{"address index out of range"});
  return *secret;
}

std::string encode_transparent(Network network, const TransparentAddress& address) {
  Bytes payload;
  platform::append(payload, version_of(network, address.kind));
  platform::append(payload, address.hash);
  return platform::to_base58check(payload);
}

std::string encode_p2pkh(Network network, const Hash160& key_hash) {
  return encode_transparent(network, {Kind::PublicKeyHash, key_hash});
}

std::string address_of(Network network, const SecretKey& secret) {
  return encode_p2pkh(network, hash160(pubkey_of(secret)));
}

Result<TransparentAddress> parse_destination(Network network, std::string_view text) {
  text = platform::trim(text);
  const auto payload = platform::from_base58check(text);
  if (!payload) {
    if (is_shielded_or_tex(text)) return fail(error::ShieldedNotSupported{std::string(text)});
    return fail(error::InvalidAddress{std::string(text)});
  }

  if (const auto address = address_in(network, *payload)) return *address;
  // Names only Testnet or Mainnet. On Regtest a Testnet address has already been accepted above,
  // since the version bytes are equal; on Mainnet a Regtest address is reported as one of Testnet.
  if (const Network other = other_than(network); address_in(other, *payload))
    return fail(error::WrongNetwork{std::string(name_of(other)), network});
  return fail(error::InvalidAddress{
      fmt::format("{} is not a Brimlet {} transparent address (Zcash t-addresses are not valid here)", text,
                  name_of(network))});
}

Result<SecretKey> parse_wif(Network network, std::string_view text) {
  const SecretBytes payload = TRY_OR(platform::from_base58check(platform::trim(text)),
                                     error::InvalidKey{"not a Base58Check WIF key"});
  // Without the Base58 checksum, 33 bytes are version and secret, and 34 add the flag. The
  // uncompressed form is refused because its address would differ from the one that address_of
  // gives. Once both size checks have passed, the reads of the version byte and the secret below
  // stay inside the payload.
  if (payload.size() == UNCOMPRESSED_WIF_SIZE)
    return fail(
        error::InvalidKey{"uncompressed WIF keys are not supported (brimlet-keygen emits compressed keys)"});
  if (payload.size() != UNCOMPRESSED_WIF_SIZE + 1 || payload.back() != COMPRESSED_FLAG)
    return fail(error::InvalidKey{"unexpected WIF length/format"});

  if (payload.front() != prefixes_of(network).wif) {
    const Network other = other_than(network);
    const bool is_known = payload.front() == prefixes_of(other).wif;
    return fail(error::WrongNetwork{std::string(is_known ? name_of(other) : "an unknown network"), network});
  }
  return TRY_OR(SecretKey::from_bytes(ByteView(payload).subspan(1, SecretKey::SIZE)),
                error::InvalidKey{"secret out of range"});
}

}  // namespace brimlet::keys
