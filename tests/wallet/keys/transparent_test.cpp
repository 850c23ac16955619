/*
 * Checks the transparent side of the wallet: BIP 32 derivation, addresses by network, scope and
 * index, destinations typed by a user, and private keys in WIF. One known seed phrase supplies the
 * expected addresses, and the same texts are then used as input for the parsers. Many cases carry
 * several oddities at once, so the expected message also fixes which check comes first.
 */
#include "wallet/keys/transparent.h"

#include "platform/codec/base58.h"
#include "platform/codec/bech32.h"
#include "platform/codec/hex.h"
#include "tests/support/results.h"
#include "wallet/keys/bip32.h"
#include "wallet/keys/seed_phrase.h"
#include "zcash/unified.h"

namespace brimlet::keys {
namespace {

using enum Network;
using bip32::HARDENED;
using platform::Bech32Checksum;
using platform::to_bech32;
using platform::to_hex;

// The first keys of `test_seed()`.
const std::string TESTNET_ADDRESS = "nmBfD2jsfHwt5fA2qXukK1KtETwqcqeLxLS";
// The secret key behind TESTNET_ADDRESS, as the WIF test confirms by deriving the address from it.
const std::string TESTNET_WIF = "cV6NTLu255SZ5iCNkVHezNGDH5qv6CanJpgBPqYgJU13NNKJhRs1";
const std::string MAINNET_ADDRESS = "N172JtzDXQpTWVg36MwgwznTcBEB5TRnAc1";

// Of a script hash that is all zeros.
const std::string TESTNET_P2SH = "n23C4GdBWEdtTpaj8pNN5ecCz6Kr2H3WFbi";
const std::string MAINNET_P2SH = "N31mrQEkXjyyYdBjfD2uKHAGKJUB4Zsyr8q";

Seed test_seed() {
  return must(SeedPhrase::parse("abandon abandon abandon abandon abandon abandon abandon abandon abandon "
                                "abandon abandon about"))
      .to_seed();
}

// Adds a correct checksum to the payload, so that a case is refused for its prefix, length or
// content and not for a damaged checksum.
std::string base58(const std::string& hex) {
  return platform::to_base58check(platform::from_hex(hex).value());
}

TEST(Bip32, MatchesThePublishedKeys) {
  const Bytes seed = platform::from_hex("000102030405060708090a0b0c0d0e0f").value();
  // An empty path yields the master key itself.
  EXPECT_EQ(to_hex(must(bip32::derive(seed, {})).bytes()),
            "e8f32e723decf4051aefac8e2c93c9c5b214313817cdb01a1494b917c8436b35");
  // HARDENED is the offset added to an index, so by itself it means hardened index 0.
  EXPECT_EQ(to_hex(must(bip32::derive(seed, {HARDENED, 1, HARDENED + 2, 2, 1'000'000'000})).bytes()),
            "471b76e389e528d6de6d816857e012c5455051cad6660850e58372a6c3e6e7c8");
}

TEST(TransparentKeys, FollowTheNetworkScopeAndIndex) {
  const Seed seed = test_seed();
  const auto address = [&](Network network, Scope scope, std::uint32_t index) {
    return address_of(network, must(derive_secret(network, seed, scope, index)));
  };
  EXPECT_EQ(address(Testnet, Scope::External, 0), TESTNET_ADDRESS);
  // Regtest shares Testnet's address prefixes, which is why the destination test can read a
  // Testnet address as Regtest.
  EXPECT_EQ(address(Regtest, Scope::Internal, 0), "nm8yS3BZ2fUSrFgG17ydfcFjgvXU6wcTR3u");
  EXPECT_EQ(address(Mainnet, Scope::External, 0), MAINNET_ADDRESS);
  // The last index that is not hardened. One more would set the hardened bit, and the next check
  // expects that to be refused.
  EXPECT_EQ(address(Mainnet, Scope::Internal, HARDENED - 1), "N18f4FbMvp3gtVHMca9cfZL66WJoPfJqBKK");

  EXPECT_THAT(derive_secret(Mainnet, seed, Scope::External, HARDENED),
              FailsWith("internal error: address index out of range"));
  // 33 bytes are refused although 16 and 64 are accepted in these tests, so the length is not
  // judged by a lower bound alone.
  EXPECT_THAT(derive_secret(Mainnet, Bytes(33), Scope::External, 0),
              FailsWith("internal error: bip32: seed length invalid"));
}

TEST(Destination, ReadsBothKindsOfTheWalletsNetwork) {
  const std::pair<Network, std::string> cases[] = {{Regtest, TESTNET_ADDRESS},
                                                   {Testnet, TESTNET_P2SH},
                                                   {Mainnet, MAINNET_ADDRESS},
                                                   {Mainnet, MAINNET_P2SH}};
  for (const auto& [network, text] : cases) {
    const TransparentAddress address = must(parse_destination(network, " " + text + "\n"));
    // The script-hash samples are the ones whose hash is all zeros, so the two sides must be true
    // together or false together. This checks the kind without a further column in the table.
    EXPECT_EQ(address.kind == TransparentAddress::Kind::ScriptHash, address.hash == Hash160{}) << text;
    EXPECT_EQ(encode_transparent(network, address), text);
  }
}

TEST(Destination, TellsWhyATextIsNone) {
  EXPECT_THAT(parse_destination(Regtest, MAINNET_ADDRESS),
              FailsWith("address is for Mainnet, but this wallet is on Regtest"));
  EXPECT_THAT(parse_destination(Mainnet, TESTNET_P2SH),
              FailsWith("address is for Testnet, but this wallet is on Mainnet"));

  // The checksums are right in each: a full 20-byte hash behind a foreign prefix, a payload of
  // three bytes, and an empty one.
  for (const std::string& text : {base58("1cb8" + to_hex(Hash160{})), base58("19c400"), base58("")})
    EXPECT_THAT(
        parse_destination(Testnet, text),
        FailsWith("invalid address: " + text +
                  " is not a Brimlet Testnet transparent address (Zcash t-addresses are not valid here)"));

  // Prefix, checksum and payload length are enough to call a text shielded, and the prefix may
  // belong to another network: "ns" is Mainnet's, yet the message does not mention the network.
  for (const std::string& text :
       {to_bech32("ns", Bytes(43), Bech32Checksum::Classic),
        to_bech32("ntextest", Bytes(20), Bech32Checksum::Modified),
        must(zcash::unified::encode("nuregtest", {{zcash::unified::Typecode::Orchard, Bytes(43)}}))})
    EXPECT_THAT(parse_destination(Testnet, text),
                FailsWith("shielded addresses are not supported by this transparent-only wallet: " + text));

  // Near misses get the plain message: a damaged Base58 text, a foreign prefix, and payloads that
  // do not fit their prefix, such as 42 bytes where a Sapling address has 43.
  for (const std::string& text :
       {std::string(), TESTNET_ADDRESS + "1", to_bech32("zs", Bytes(43), Bech32Checksum::Classic),
        to_bech32("ns", Bytes(42), Bech32Checksum::Classic),
        to_bech32("nu", Bytes(61), Bech32Checksum::Modified)})
    EXPECT_THAT(parse_destination(Testnet, text), FailsWith("invalid address: " + text));
}

TEST(Wif, ReadsACompressedKeyOfTheWalletsNetwork) {
  EXPECT_EQ(address_of(Regtest, must(parse_wif(Regtest, "\t" + TESTNET_WIF + " "))), TESTNET_ADDRESS);

  const std::string secret(64, '1');
  // The payload is a version byte, 32 bytes of secret and the suffix 01 that marks a compressed
  // key, 34 bytes in total.
  EXPECT_EQ(to_hex(must(parse_wif(Mainnet, base58("80" + secret + "01"))).bytes()), secret);

  // The order of the secp256k1 group. Valid secrets run from 1 to one less than this, so the order
  // itself and zero are both refused below.
  const std::string order = "fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364141";
  // The "ef" key without a suffix is a Testnet key read as Mainnet, yet its format is reported, so
  // the format is judged before the network. A version byte of no known network, such as 81, has a
  // message of its own.
  const std::pair<std::string, const char*> cases[] = {
      {TESTNET_WIF + "1", "invalid key: not a Base58Check WIF key"},
      {base58("ef" + secret),
       "invalid key: uncompressed WIF keys are not supported (brimlet-keygen emits compressed keys)"},
      {base58("80" + secret + "00"), "invalid key: unexpected WIF length/format"},
      {base58(""), "invalid key: unexpected WIF length/format"},
      {TESTNET_WIF, "address is for Testnet, but this wallet is on Mainnet"},
      {base58("81" + secret + "01"), "address is for an unknown network, but this wallet is on Mainnet"},
      {base58("80" + order + "01"), "invalid key: secret out of range"},
      {base58("80" + std::string(64, '0') + "01"), "invalid key: secret out of range"},
  };
  for (const auto& [text, fault] : cases) EXPECT_THAT(parse_wif(Mainnet, text), FailsWith(fault));
}

}  // namespace
}  // namespace brimlet::keys
