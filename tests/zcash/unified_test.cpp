/*
 * Checks the text form of unified addresses and viewing keys against vectors in both directions,
 * then the containers that must be refused. The vector tests share one routine that collects a
 * row's items, encodes them and decodes the text again. The refusal tests build their text with
 * forge, which goes through the same layers of items, padding, F4Jumble and Bech32 but applies no
 * rules to the items.
 */
#include "zcash/unified.h"

#include "platform/codec/bech32.h"
#include "tests/support/results.h"
#include "tests/support/vectors.h"
#include "zcash/byte_io.h"
#include "zcash/f4jumble.h"

namespace zcash::unified {
namespace {

using platform::Bech32Checksum;
using test::VectorCase;

class UnifiedVectors : public test::VectorTest {
 protected:
  /// Checks a case's text against its items, both ways. `known` names the columns of typecodes 0 to 3.
  static void expect_container(const VectorCase& row, Kind kind, const std::string& prefix,
                               const std::array<std::string, 4>& known, const std::string& unknown,
                               const std::string& text_column) {
    // The index in known is the typecode. An empty column name means that this kind has no such
    // column, and a column without text means that the row lacks the item. The unknown item goes
    // last, to match the order in which decode returns them.
    std::vector<Item> items;
    for (std::uint32_t code = 0; code < known.size(); ++code)
      if (!known[code].empty() && row.at(known[code]).text)
        items.emplace_back(Typecode{code}, row.at(known[code]).bytes());
    if (row.at(unknown + "_bytes").text)
      items.emplace_back(static_cast<Typecode>(row.at(unknown + "_typecode").number()),
                         row.at(unknown + "_bytes").bytes());

    const std::string text = row.at(text_column).text.value();
    // The items are passed in reverse, so the text matches only if encode puts them in order
    // itself.
    EXPECT_EQ(must(encode(prefix, {items.rbegin(), items.rend()})), text);
    const Container decoded = must(decode(kind, text));
    EXPECT_EQ(decoded.prefix, prefix);
    EXPECT_EQ(decoded.items, items);
  }
};

TEST_F(UnifiedVectors, F4Jumble) {
  for (const auto& row : cases("f4jumble.json")) {
    Bytes message = row.at("normal").bytes();
    // Both directions work in place, so the inverse starts from the jumbled bytes just checked.
    must(f4jumble(message));
    EXPECT_EQ(message, row.at("jumbled").bytes());
    must(f4jumble_inverse(message));
    EXPECT_EQ(message, row.at("normal").bytes());
  }
}

TEST_F(UnifiedVectors, Addresses) {
  for (const auto& row : cases("unified_address.json")) {
    expect_container(row, Kind::Address, "u",
                     {"p2pkh_bytes", "p2sh_bytes", "sapling_raw_addr", "orchard_raw_addr"}, "unknown",
                     "unified_addr");
  }
}

TEST_F(UnifiedVectors, FullViewingKeys) {
  for (const auto& row : cases("unified_full_viewing_keys.json")) {
    expect_container(row, Kind::FullViewingKey, "uview",
                     {"t_key_bytes", "", "sapling_fvk_bytes", "orchard_fvk_bytes"}, "unknown_fvk",
                     "unified_fvk");
  }
}

TEST_F(UnifiedVectors, IncomingViewingKeys) {
  for (const auto& row : cases("unified_incoming_viewing_keys.json")) {
    expect_container(row, Kind::IncomingViewingKey, "uivk",
                     {"t_key_bytes", "", "sapling_ivk_bytes", "orchard_ivk_bytes"}, "unknown_ivk",
                     "unified_ivk");
  }
}

TEST(F4Jumble, TakesOnlyLengthsWithinItsBounds) {
  // Both bounds are inclusive, and each is paired with the nearest length outside it.
  for (const auto& [size, valid] :
       {std::pair{47, false}, {48, true}, {4'194'368, true}, {4'194'369, false}}) {
    Bytes message(size);
    EXPECT_EQ(f4jumble(message).has_value(), valid) << size;
  }
}

/// A container with the prefix "u" and items of these typecodes and sizes, whatever the rules say.
std::string forge(std::initializer_list<std::pair<std::uint64_t, std::size_t>> items, ByteView tail = {},
                  ByteArray<16> padding = {'u'}, Bech32Checksum checksum = Bech32Checksum::Modified) {
  // Item contents are zeros. The tail goes in raw between the items and the padding, so it can
  // hold an item that the writer would not produce.
  ByteWriter writer;
  for (const auto& [typecode, size] : items) writer.compact_size(typecode).blob(Bytes(size));
  Bytes message = writer.write(tail, padding).finish();
  must(f4jumble(message));
  return platform::to_bech32("u", message, checksum);
}

TEST(Unified, RefusesMalformedContainers) {
  // Shows that forge yields text that decode accepts, so the failures below come from what each
  // case changes.
  ASSERT_THAT(decode(Kind::Address, forge({{0, 20}, {3, 43}})), Succeeds());
  // The tail 4, 2, 0 announces two bytes but has one before the padding. The tail FD 4 0 0 spells
  // typecode 4 in three bytes where one is enough. 0x02000001 is one above the largest compact
  // size, and 15 bytes are below the 48 that F4Jumble needs.
  const std::pair<std::string, const char*> cases[] = {
      {forge({{3, 43}, {2, 43}}), "out of order"},
      {forge({{3, 43}, {3, 43}}), "twice"},
      {forge({{0, 20}, {1, 20}, {3, 43}}), "both"},
      {forge({{3, 42}}), "wrong size"},
      {forge({{3, 43}}, {}, {'u', 0, 1}), "padding"},
      {forge({{3, 43}}, {}, {'u'}, Bech32Checksum::Classic), "Bech32m"},
      {forge({{3, 43}}, Bytes{4, 2, 0}), "fill whole buffer"},
      {forge({{3, 43}}, Bytes{0xFD, 4, 0, 0}), "canonical"},
      {forge({{3, 43}, {0x02000001, 0}}), "large"},
      {platform::to_bech32("u", Bytes(15), Bech32Checksum::Modified), "F4Jumble"},
  };
  for (const auto& [text, reason] : cases)
    EXPECT_THAT(decode(Kind::Address, text), FailsWith(testing::HasSubstr(reason)));

  EXPECT_THAT(decode(Kind::FullViewingKey, forge({{0, 65}})), FailsWith("there is no shielded item"));
  // Sizes depend on the kind: 20 bytes suit typecode 1 in an address, but not in a viewing key.
  EXPECT_THAT(decode(Kind::FullViewingKey, forge({{1, 20}, {3, 96}})),
              FailsWith("an item has the wrong size"));
}

}  // namespace
}  // namespace zcash::unified
