/*
 * Makes viewing keys from fixed seeds, writes them in the encodings a user may paste and checks
 * what decode makes of them. The fixture's helpers wrap the same key material under whatever
 * prefix they are given, so a key can be dressed as a fitting one, one for another network or one
 * of another kind. Other tests ask ViewingKeys for addresses directly, with a full set of keys, a
 * stranger's or none.
 */
#include "platform/codec/bech32.h"
#include "tests/support/results.h"
#include "wallet/params.h"
#include "wallet/viewkey/decode.h"
#include "zcash/unified.h"

namespace brimlet::viewkey {
namespace {

using enum Network;
using platform::Bech32Checksum;
using platform::to_bech32;
using testing::ElementsAre;
using testing::StartsWith;
using zcash::DIVERSIFIER_INDEX_END;
using zcash::unified::Typecode;

// The same seed number gives the same key, so any other number serves as a stranger's.
template <class Pool>
zcash::FullViewingKey<Pool> key_of(std::uint8_t seed) {
  return must(zcash::SpendingKey<Pool>::from_seed(Bytes(32, seed), 1)).full_viewing_key();
}

std::string container(std::string_view prefix, std::vector<zcash::unified::Item> items) {
  return must(zcash::unified::encode(prefix, std::move(items)));
}

class ViewingKey : public testing::Test {
 protected:
  // The height is a global that one test changes; resetting it here works even when that test
  // fails halfway, and keeps the others independent of it.
  void TearDown() override { params::regtest_nu2_height = 0; }

  // Decoding succeeds with 65 zero bytes as the transparent item, and that item adds nothing to
  // the shielded keys counted below.
  std::string ufvk(std::string_view prefix) const {
    return container(prefix, {{Typecode::P2pkh, Bytes(65)},
                              {Typecode::Sapling, sapling_.bytes()},
                              {Typecode::Orchard, orchard_.bytes()}});
  }

  // Carries the external scope alone, which is why such a key later yields one incoming key per
  // pool and not two.
  std::string uivk(std::string_view prefix) const {
    return container(prefix, {{Typecode::Sapling, sapling_.ivk(Scope::External).bytes()},
                              {Typecode::Orchard, orchard_.ivk(Scope::External).bytes()}});
  }

  std::string extfvk(std::string_view prefix, Bech32Checksum checksum = Bech32Checksum::Classic) const {
    // 1 byte of depth, 4 of parent, 4 of index and 32 of chain code; zeroes serve for a master
    // key. With the 128 bytes of the Sapling key this makes 169.
    Bytes data(41);  // A master key's depth, parent and index, and a chain code.
    platform::append(data, sapling_.bytes());
    return to_bech32(prefix, data, checksum);
  }

  const zcash::FullViewingKey<Sapling> sapling_ = key_of<Sapling>(1);
  const zcash::FullViewingKey<Orchard> orchard_ = key_of<Orchard>(1);
  // Copies the two keys above, so it has to stay below them.
  const ViewingKeys keys_ = {sapling_, orchard_};
};

TEST_F(ViewingKey, KnowsItsOwnOrchardAddressesInBothScopes) {
  // The end is exclusive: the index before it still has an address, and the end itself has none.
  const DiversifierIndex last = DIVERSIFIER_INDEX_END - 1;
  EXPECT_EQ(keys_.orchard_index_of(keys_.orchard_address(last).value()),
            (ScopedIndex{last, Scope::External}));
  // Change goes to index 0 of the internal scope, so it is recognised but not mistaken for a
  // deposit.
  EXPECT_EQ(keys_.orchard_index_of(orchard_.change_address()), (ScopedIndex{0, Scope::Internal}));
  EXPECT_FALSE(keys_.orchard_index_of(key_of<Orchard>(2).change_address()));
  EXPECT_FALSE(keys_.orchard_address(DIVERSIFIER_INDEX_END));
  EXPECT_FALSE(ViewingKeys().orchard_address(0));
  // External first, then internal.
  EXPECT_THAT(keys_.orchard_ovks(),
              ElementsAre(orchard_.ovk(Scope::External), orchard_.ovk(Scope::Internal)));
}

TEST_F(ViewingKey, SkipsIndicesThatHaveNoSaplingAddress) {
  // Roughly half of all indices have no Sapling address, so the loop walks to the first one that
  // is skipped. The bound of 64 only keeps it finite.
  DiversifierIndex start = 0;
  while (start < 64 && must(keys_.sapling_address_from(start)).index == start) ++start;
  const auto found = must(keys_.sapling_address_from(start));
  EXPECT_TRUE(found.index > start);
  // The index must be the one the address was really made from, not the one that was asked for.
  EXPECT_TRUE(sapling_.ivk(Scope::External).index_of(found.address) == found.index);

  // The index is checked before the missing key, so an index out of range gives this error even
  // without a Sapling key.
  EXPECT_THAT(ViewingKeys().sapling_address_from(DIVERSIFIER_INDEX_END),
              FailsWith("internal error: diversifier index"));
  EXPECT_THAT(ViewingKeys().sapling_address_from(0),
              FailsWith("watch-only wallet: this watch-only wallet has no Sapling key"));
}

TEST_F(ViewingKey, EachEncodingGivesThePartsItCarries) {
  // A full key gives two incoming keys per pool, external and internal, and an incoming key gives
  // one. On Mainnet the Sapling item is dropped without an error as long as an Orchard item
  // remains.
  const struct {
    Network network;
    std::string text;
    std::string_view encoding;
    std::size_t sapling_keys, orchard_keys;
  } cases[] = {
      {Testnet, ufvk("nuviewtest"), "ufvk", 2, 2},
      {Regtest, ufvk("nuviewregtest"), "ufvk", 2, 2},
      {Mainnet, ufvk("nuview"), "ufvk", 0, 2},
      {Testnet, uivk("nuivktest"), "uivk", 1, 1},
      {Regtest, uivk("nuivkregtest"), "uivk", 1, 1},
      {Mainnet, uivk("nuivk"), "uivk", 0, 1},
      {Testnet, extfvk("nxviewtestsapling"), "sapling-extfvk", 2, 0},
  };
  for (const auto& [network, text, encoding, sapling_keys, orchard_keys] : cases) {
    SCOPED_TRACE(text);
    // Blanks and line ends around a pasted key are ignored.
    const DecodedKey decoded = must(decode(network, " " + text + "\n"));
    EXPECT_EQ(decoded.encoding, encoding);
    ASSERT_EQ(decoded.keys.sapling_ivks().size(), sapling_keys);
    ASSERT_EQ(decoded.keys.orchard_ivks().size(), orchard_keys);
    // Outgoing keys need a full key with an Orchard item: incoming keys cannot give them, and the
    // Sapling encoding has no Orchard part.
    EXPECT_EQ(decoded.keys.orchard_ovks().empty(), encoding != "ufvk");
    for (const auto& [scope, key] : decoded.keys.sapling_ivks())
      EXPECT_EQ(key.bytes(), sapling_.ivk(scope).bytes());
    for (const auto& [scope, key] : decoded.keys.orchard_ivks())
      EXPECT_EQ(key.bytes(), orchard_.ivk(scope).bytes());
  }
}

TEST_F(ViewingKey, ASaplingKeyIsUselessWhereTheChainNeverHadSapling) {
  EXPECT_THAT(
      decode(Mainnet, extfvk("nxviews")),
      FailsWith("invalid key: Brimlet Mainnet is Orchard only and this key has no Orchard item; import the "
                "unified viewing key (`viewing-key`) of a Mainnet wallet"));
  // With NU2 at block 1 no Regtest block was ever under Sapling rules, so the key is refused. At 2
  // there is one such block, and 0 does not count as an activation height.
  for (const std::uint32_t nu2 : {0, 1, 2}) {
    params::regtest_nu2_height = nu2;
    EXPECT_EQ(decode(Regtest, extfvk("nxviewregtestsapling")).has_value(), nu2 != 1);
  }
}

TEST_F(ViewingKey, TellsWhatWasGivenInstead) {
  // The answer for text that fits no known prefix, and also for a known prefix whose content or
  // checksum is of the wrong kind.
  const std::string none = "not a Brimlet viewing key (expected nuview…, nuivk… or nxview…)";
  // Recognition goes by prefix: "UIVK" is named although it is in capitals and has no data. When
  // both items are bad, Orchard is the one reported. The 168 zero bytes are one short of an
  // extended key. Bare Sapling keys get an explanation of their own, which repeats the prefix that
  // was given.
  const std::pair<std::string, std::string> cases[] = {
      {"uview-SECRET", "this is a spending key, not a viewing key"},
      {ufvk("uview"), "this is a Zcash unified full viewing key; Brimlet viewing keys start with nuview"},
      {"UIVK", "this is a Zcash unified incoming viewing key;"},
      {extfvk("zxviews"), "this is a Zcash Sapling viewing key;"},
      {container("nuviewtest", {{Typecode::Sapling, Bytes(128, 0xFF)}, {Typecode::Orchard, Bytes(96, 0xFF)}}),
       "invalid Orchard item"},
      {container("nuivktest", {{Typecode::Sapling, Bytes(64, 0xFF)}}), "invalid Sapling item"},
      {container("nuviewtest", {{Typecode{9}, Bytes(40)}}), "the key has no Sapling or Orchard item;"},
      {to_bech32("nxviewtestsapling", Bytes(168), Bech32Checksum::Classic),
       "invalid Sapling extended full viewing key"},
      {extfvk("nviews"), "a bare Sapling full viewing key (nviews…) has no diversifier key"},
      {extfvk("nivkregtestsapling"),
       "a bare Sapling incoming viewing key (nivkregtestsapling…) has no diversifier key, so a watch-only "
       "wallet could neither make deposit addresses nor attribute deposits to them; import the unified "
       "incoming viewing key (`viewing-key --incoming` on the wallet that holds the seed) instead"},
      {extfvk("nxviewtestsapling", Bech32Checksum::Modified), none},
      {uivk("nuviewtest"), none},
      {"", none},
  };
  // Expected texts are only the beginning of the message, so a row may stop where the advice
  // starts.
  for (const auto& [text, fault] : cases)
    EXPECT_THAT(decode(Testnet, text), FailsWith(StartsWith("invalid key: " + fault)));

  // A well-formed key for another network is told apart from an unknown one, whichever of the
  // three encodings it uses.
  for (const std::string& text :
       {ufvk("nuviewregtest"), uivk("nuivkregtest"), extfvk("nxviewregtestsapling")})
    EXPECT_THAT(decode(Testnet, text), FailsWith("address is for Regtest, but this wallet is on Testnet"));
}

}  // namespace
}  // namespace brimlet::viewkey
