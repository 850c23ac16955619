/*
 * Holds one constant table of version bytes and human-readable parts for each network, and looks
 * them up in both directions. The lookup by network returns a reference to a table with static
 * storage, so callers may keep it.
 */
#include "wallet/protocol/prefixes.h"

namespace brimlet {
namespace {

constexpr Prefixes MAINNET = {
    .p2pkh = {0x0B, 0xD3},
    .p2sh = {0x0B, 0xD8},
    .wif = 0x80,
    .sapling_address = "ns",
    .unified_address = "nu",
    .tex_address = "ntex",
    .unified_fvk = "nuview",
    .unified_ivk = "nuivk",
    .sapling_extfvk = "nxviews",
    .sapling_fvk = "nviews",
    .sapling_ivk = "nivks",
};

constexpr Prefixes TESTNET = {
    .p2pkh = {0x19, 0xC4},
    .p2sh = {0x19, 0x59},
    .wif = 0xEF,
    .sapling_address = "ntestsapling",
    .unified_address = "nutest",
    .tex_address = "ntextest",
    .unified_fvk = "nuviewtest",
    .unified_ivk = "nuivktest",
    .sapling_extfvk = "nxviewtestsapling",
    .sapling_fvk = "nviewtestsapling",
    .sapling_ivk = "nivktestsapling",
};

// Takes its Base58Check bytes from Testnet, so such text cannot tell the two networks apart. The
// Bech32 parts differ and can.
constexpr Prefixes REGTEST = {
    .p2pkh = TESTNET.p2pkh,
    .p2sh = TESTNET.p2sh,
    .wif = TESTNET.wif,
    .sapling_address = "nregtestsapling",
    .unified_address = "nuregtest",
    .tex_address = "ntexregtest",
    .unified_fvk = "nuviewregtest",
    .unified_ivk = "nuivkregtest",
    .sapling_extfvk = "nxviewregtestsapling",
    .sapling_fvk = "nviewregtestsapling",
    .sapling_ivk = "nivkregtestsapling",
};

}  // namespace

const Prefixes& prefixes_of(Network network) {
  if (network == Network::Mainnet) return MAINNET;
  return network == Network::Testnet ? TESTNET : REGTEST;
}

// The member pointer picks which part to compare. Within one kind the parts must stay distinct
// between networks, or the first network in the list would hide the other.
std::optional<Network> network_of_prefix(std::string_view Prefixes::* kind, std::string_view prefix) {
  for (const Network network : {Network::Testnet, Network::Regtest, Network::Mainnet})
    if (prefixes_of(network).*kind == prefix) return network;
  return std::nullopt;
}

}  // namespace brimlet
