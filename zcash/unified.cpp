/*
 * Turns a list of typed items into Bech32m text and back. Encoding sorts and checks the items,
 * writes them one after another, appends padding made from the prefix, jumbles the whole message
 * and encodes it. Decoding undoes these steps in reverse order and puts the items through the same
 * check_rules, so both directions accept the same combinations of typecodes.
 */
#include "zcash/unified.h"

#include "platform/codec/bech32.h"
#include "zcash/byte_io.h"
#include "zcash/f4jumble.h"

namespace zcash::unified {
namespace {

using platform::Bech32Checksum;
using Padding = ByteArray<16>;

/// The size of each known item, by kind and then by typecode. No viewing key has a P2SH item.
constexpr std::array<std::array<std::optional<std::size_t>, 4>, 3> ITEM_SIZES = {{
    {20, 20, 43, 43},
    {65, std::nullopt, 128, 96},
    {65, std::nullopt, 64, 64},
}};

/// What follows the items, and binds them to the prefix.
Result<Padding> padding_of(std::string_view prefix) {
  // Starts as zeros, so a shorter prefix is padded on the right: one of 2 characters leaves 14
  // zero bytes.
  Padding padding{};
  if (prefix.size() > padding.size()) return fail(Error{"the prefix is too long"});
  std::ranges::copy(prefix, padding.begin());
  return padding;
}

bool is_transparent(const Item& item) {
  return item.typecode == Typecode::P2pkh || item.typecode == Typecode::P2sh;
}

Result<void> check_rules(const std::vector<Item>& items) {
  for (std::size_t at = 1; at < items.size(); ++at) {
    if (items[at].typecode < items[at - 1].typecode) return fail(Error{"the items are out of order"});
    if (items[at].typecode == items[at - 1].typecode) return fail(Error{"a typecode occurs twice"});
    // The transparent typecodes are the two lowest, 0 and 1. In a strictly ascending list, one
    // found after the first place must therefore be P2SH at index 1 behind P2PKH at index 0.
    if (is_transparent(items[at])) return fail(Error{"there are both a P2PKH and a P2SH item"});
  }
  // Also true of an empty list, which is thus refused here.
  if (std::ranges::all_of(items, is_transparent)) return fail(Error{"there is no shielded item"});
  return {};
}

Result<std::vector<Item>> read_items(Kind kind, ByteView bytes) {
  const auto& sizes = ITEM_SIZES[static_cast<std::size_t>(kind)];
  std::vector<Item> items;
  for (ByteReader reader(bytes); !reader.at_end();) {
    const std::uint64_t typecode = TRY(reader.compact_size());
    const ByteView data = TRY(reader.blob());
    // An empty entry compares unequal to any size, so a P2SH item in a viewing key fails here
    // whatever its length. Typecodes from 4 up skip the test and are kept as they came.
    if (typecode < sizes.size() && sizes[typecode] != data.size())
      return fail(Error{"an item has the wrong size"});
    items.emplace_back(static_cast<Typecode>(typecode), data);
  }
  return items;
}

}  // namespace

std::optional<ByteView> Container::find(Typecode typecode) const {
  const auto item = std::ranges::find(items, typecode, &Item::typecode);
  if (item == items.end()) return std::nullopt;
  return item->data;
}

Result<std::string> encode(std::string_view prefix, std::vector<Item> items) {
  // check_rules compares neighbours only, so it needs this order to find duplicates.
  std::ranges::sort(items, {}, &Item::typecode);
  TRY(check_rules(items));
  const Padding padding = TRY(padding_of(prefix));

  ByteWriter writer;
  for (const Item& item : items)
    writer.compact_size(static_cast<std::uint32_t>(item.typecode)).blob(item.data);
  Bytes message = writer.write(padding).finish();
  TRY(f4jumble(message));
  return platform::to_bech32(prefix, message, Bech32Checksum::Modified);
}

Result<Container> decode(Kind kind, std::string_view text) {
  auto decoded = platform::from_bech32(text);
  if (!decoded || decoded->checksum != Bech32Checksum::Modified)
    return fail(Error{"the text is not Bech32m"});
  TRY(f4jumble_inverse(decoded->data));

  const ByteView message = decoded->data;
  const Padding padding = TRY(padding_of(decoded->prefix));
  if (!std::ranges::equal(message.last(padding.size()), padding))
    return fail(Error{"the padding does not repeat the prefix"});

  std::vector<Item> items = TRY(read_items(kind, message.first(message.size() - padding.size())));
  TRY(check_rules(items));
  return Container{std::move(decoded->prefix), std::move(items)};
}

}  // namespace zcash::unified
