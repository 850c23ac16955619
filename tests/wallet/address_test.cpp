/*
 * Checks how Sapling and unified addresses are written and read for each network. The fixture
 * derives one real address per pool from a fixed seed and builds containers by hand, so that a
 * test can combine receivers which the wallet's own encoder would not be asked for. Decoding a
 * unified address has three outcomes, which the tests keep apart: receivers, an empty value for a
 * text that is something else, and an error for a unified address that cannot be used.
 */
#include "wallet/orchard_pool/address.h"

#include "platform/codec/bech32.h"
#include "tests/support/results.h"
#include "wallet/sapling/address.h"
#include "zcash/unified.h"

namespace brimlet {
namespace {

using enum Network;
using orchard_pool::decode_unified;
using orchard_pool::encode_unified;
using orchard_pool::UnifiedReceivers;
using platform::Bech32Checksum;
using platform::to_bech32;
using zcash::unified::Typecode;

class Addresses : public testing::Test {
 protected:
  // The seed is constant, so both addresses are the same in each run.
  template <class Pool>
  static zcash::Address<Pool> some_address() {
    return must(zcash::SpendingKey<Pool>::from_seed(Bytes(32, 7), 1)).full_viewing_key().change_address();
  }

  static std::string container(std::string_view prefix, std::vector<zcash::unified::Item> items) {
    return must(zcash::unified::encode(prefix, std::move(items)));
  }

  static std::string capitals(std::string text) {
    for (char& letter : text) letter = static_cast<char>(std::toupper(letter));
    return text;
  }

  const sapling::Address sapling_ = some_address<zcash::Sapling>();
  const orchard_pool::Address orchard_ = some_address<zcash::Orchard>();
  // As long as a raw address of either pool, but with an invalid point, so a refusal comes from
  // the content and not from the length.
  const Bytes no_point_ = Bytes(43, 0xFF);
};

TEST_F(Addresses, ReadBackUnderEachNetworksPrefix) {
  const struct {
    Network network;
    const char *sapling_start, *unified_start;
  } cases[] = {{Mainnet, "ns1", "nu1"},
               {Testnet, "ntestsapling1", "nutest1"},
               {Regtest, "nregtestsapling1", "nuregtest1"}};
  for (const auto& [network, sapling_start, unified_start] : cases) {
    const std::string text = sapling::encode_address(network, sapling_);
    EXPECT_THAT(text, testing::StartsWith(sapling_start));
    // The encoder writes the classic checksum, although the decoder also takes the modified one.
    EXPECT_EQ(platform::from_bech32(text).value().checksum, Bech32Checksum::Classic);
    EXPECT_EQ(sapling::decode_address(network, " " + text + "\n"), sapling_);

    // The second round has no Sapling receiver, so it must read back as absent.
    for (const auto& second : {std::optional(sapling_), std::optional<sapling::Address>()}) {
      const std::string unified = must(encode_unified(network, orchard_, second));
      EXPECT_THAT(unified, testing::StartsWith(unified_start));
      EXPECT_EQ(must(decode_unified(network, " " + unified + "\n")), (UnifiedReceivers{orchard_, second}));
    }
  }
}

TEST_F(Addresses, ASaplingAddressMayHaveEitherChecksumButNoOtherFault) {
  EXPECT_EQ(sapling::decode_address(Mainnet, to_bech32("ns", sapling_.bytes(), Bech32Checksum::Modified)),
            sapling_);
  // In turn: another network's prefix, capitals, a payload of the right length that is no valid
  // address, and one cut from 43 to 42 bytes.
  for (const std::string& text :
       {sapling::encode_address(Testnet, sapling_), capitals(sapling::encode_address(Mainnet, sapling_)),
        to_bech32("ns", no_point_, Bech32Checksum::Classic),
        to_bech32("ns", ByteView(sapling_.bytes()).first(42), Bech32Checksum::Classic)})
    EXPECT_FALSE(sapling::decode_address(Mainnet, text)) << text;
}

TEST_F(Addresses, TransparentReceiversAreKeptAndUnknownOnesSkipped) {
  const zcash::Hash160 hash = {1, 2, 3};
  // An Orchard receiver is not required, and the unknown typecode 0x10 leaves no trace in the
  // result rather than causing an error.
  EXPECT_EQ(
      must(decode_unified(Mainnet, container("nu", {{Typecode::P2pkh, hash}, {Typecode{0x10}, Bytes(40)}}))),
      UnifiedReceivers{.p2pkh = hash});
  EXPECT_EQ(must(decode_unified(
                Mainnet, container("nu", {{Typecode::P2sh, hash}, {Typecode::Orchard, orchard_.bytes()}}))),
            (UnifiedReceivers{.orchard = orchard_, .p2sh = hash}));
}

TEST_F(Addresses, OtherTextsAreLeftToOtherDecoders) {
  // `must` would throw on an error, so these texts have to give a successful but empty result.
  // That lets a caller go on to try another kind of address.
  for (const std::string& text : {std::string(), sapling::encode_address(Mainnet, sapling_),
                                  capitals(must(encode_unified(Mainnet, orchard_))),
                                  container("other", {{Typecode::Orchard, orchard_.bytes()}})})
    EXPECT_EQ(must(decode_unified(Mainnet, text)), std::nullopt) << text;
}

TEST_F(Addresses, AnUnusableUnifiedAddressIsRefusedWithItsFirstFault) {
  const std::string zcash =
      " is a Zcash unified address; Brimlet unified addresses start with nu1 (Mainnet), nutest1 or "
      "nuregtest1";
  // "UTEST1abc" and "uregtest1" are too short to hold a checksum, so the prefix alone, in either
  // case, must bring the Zcash message. When both receivers are bad the Orchard one is reported,
  // although the container was given the Sapling one first.
  const std::pair<std::string, std::string> cases[] = {
      {container("u", {{Typecode::Orchard, orchard_.bytes()}}), zcash},
      {"UTEST1abc", zcash},
      {"uregtest1", zcash},
      {container("nu", {{Typecode::Sapling, no_point_}, {Typecode::Orchard, no_point_}}),
       ": invalid Orchard receiver"},
      {container("nu", {{Typecode::Sapling, no_point_}, {Typecode::Orchard, orchard_.bytes()}}),
       ": invalid Sapling receiver"},
  };
  // The space is added to the input but not to the expected message, which quotes the trimmed
  // text.
  for (const auto& [text, fault] : cases)
    EXPECT_THAT(decode_unified(Mainnet, text + " "), FailsWith("invalid address: " + text + fault));

  // The receiver is invalid too, so this shows that the network is compared before receivers are
  // checked.
  EXPECT_THAT(decode_unified(Testnet, container("nuregtest", {{Typecode::Orchard, no_point_}})),
              FailsWith("address is for Regtest, but this wallet is on Testnet"));
}

TEST(ScriptAddress, NamesOnlyTheStandardScripts) {
  Bytes script = zcash::TransparentAddress{.kind = zcash::TransparentAddress::Kind::ScriptHash}.script();
  EXPECT_EQ(sapling::script_address(Mainnet, script), "N31mrQEkXjyyYdBjfD2uKHAGKJUB4Zsyr8q");
  // One more byte means that the script no longer matches the standard form exactly, so it has no
  // address.
  script.push_back(0);
  EXPECT_FALSE(sapling::script_address(Mainnet, script));
}

}  // namespace
}  // namespace brimlet
