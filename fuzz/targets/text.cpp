// What a user types or pastes: addresses, amounts, phrases, keys and URLs. No mutation gets past a checksum,
// so the first byte may ask for the rest to be wrapped in a valid one.
#include "wallet/text.h"

#include "fuzz/scene.h"
#include "fuzz/target.h"
#include "platform/codec/base58.h"
#include "platform/codec/base64.h"
#include "platform/codec/bech32.h"
#include "platform/text.h"
#include "wallet/amount.h"
#include "wallet/protocol/prefixes.h"
#include "wallet/sapling/address.h"
#include "wallet/viewkey/decode.h"
#include "wallet/wallet/recipients.h"
#include "zcash/f4jumble.h"
#include "zcash/unified.h"

namespace fuzz {
namespace {

using namespace brimlet;
using platform::ascii_lower_case;
using platform::Bech32Checksum;

constexpr char PLAIN = 'p';
constexpr char BASE58 = '5';
/// For these the rest is the prefix, a space and the bytes.
constexpr char BECH32 = 'b';
constexpr char UNIFIED = 'u';

// Builds the text under test from the input's first byte and the rest. A first byte other than the
// three wrapping marks leaves the rest as it is, so plain text needs no mark of its own.
std::string wrap(char wrapping, std::string_view rest) {
  if (wrapping == BASE58) return platform::to_base58check(bytes_of(rest));
  if (wrapping != BECH32 && wrapping != UNIFIED) return std::string(rest);
  // The prefix has to be taken off before `data` is built, because `data` copies what is left of
  // `rest`. It is put in lower case because `to_bech32` expects that.
  const std::string prefix = ascii_lower_case(take_until(rest, ' '));
  Bytes data(rest.begin(), rest.end());
  // Only a unified text is jumbled. If `f4jumble` refuses the data, `jumbled` stays false and the
  // text gets the classic checksum instead.
  const bool jumbled = wrapping == UNIFIED && zcash::f4jumble(data);
  return platform::to_bech32(prefix, data, jumbled ? Bech32Checksum::Modified : Bech32Checksum::Classic);
}

// The inverse of `wrap`, used to turn valid texts into seeds. Base58Check is tried first; a text
// that is neither that nor Bech32 makes `value()` throw, so callers pass only well-formed texts.
std::string unwrap(std::string_view text) {
  if (const auto payload = platform::from_base58check(text)) return BASE58 + string_of(*payload);
  auto [prefix, checksum, data] = platform::from_bech32(text).value();
  // The Modified checksum is taken as the sign of a unified text, matching the choice that `wrap`
  // makes, so the jumbling is undone before the bytes are stored.
  if (checksum == Bech32Checksum::Modified) must(zcash::f4jumble_inverse(data));
  return (checksum == Bech32Checksum::Modified ? UNIFIED : BECH32) + prefix + ' ' + string_of(data);
}

// A text that a decoder refuses passes. One that it accepts must be the very text the encoder
// writes, so a decoder that tolerated a second spelling would fail here.
void check_codecs(std::string_view text) {
  if (const auto bytes = platform::from_base64(text))
    invariant(platform::to_base64(*bytes) == text, "Base64");
  if (const auto bytes = platform::from_base58check(text))
    invariant(platform::to_base58check(*bytes) == text, "Base58Check");
  // The decoder accepts a text all in capitals and returns its prefix in capitals, while the
  // encoder writes lower case. Lowering both sides lets such a text pass.
  if (const auto parts = platform::from_bech32(text))
    invariant(platform::to_bech32(ascii_lower_case(parts->prefix), parts->data, parts->checksum) ==
                  ascii_lower_case(text),
              "Bech32");
  // Here the comparison is with the text as typed, so containers whose prefix has capitals are
  // left out.
  if (const auto container = zcash::unified::decode(zcash::unified::Kind::Address, text);
      container && container->prefix == ascii_lower_case(container->prefix))
    invariant(must(zcash::unified::encode(container->prefix, container->items)) == text, "unified container");
}

void check_plain_texts(std::string_view text) {
  const std::string shown = display_text(text);
  // Cleaning a text for display must settle in one pass: cleaning the result again may change
  // nothing.
  invariant(platform::is_utf8(shown) && display_text(shown) == shown, "shown text");
  // The amounts are compared and not the texts, so one amount may be typed in several ways.
  if (const auto zats = parse_blt(text)) invariant(must(parse_blt(format_blt(*zats))) == *zats, "amount");
  if (const auto phrase = keys::SeedPhrase::parse(text))
    invariant(must(keys::SeedPhrase::parse(phrase->text().view())) == *phrase, "phrase");
  if (const auto node = rpc::RpcConfig::custom(text)) invariant(node->validate().has_value(), "URL");
}

void check_addresses_and_keys(Network network, std::string_view text) {
  // Surrounding white space is forgiven but case is not, as capitals and small letters are
  // different digits in Base58. The Sapling check below lowers the text, because Bech32 may be
  // written in capitals.
  if (const auto address = keys::parse_destination(network, text))
    invariant(keys::encode_transparent(network, *address) == platform::trim(text), "transparent address");
  if (const auto address = sapling::decode_address(network, text))
    invariant(sapling::encode_address(network, *address) == ascii_lower_case(platform::trim(text)),
              "Sapling address");
  std::ignore = wallet::resolve_recipient({network, 1}, text, "");
  if (const auto key = keys::parse_wif(network, text)) keys::address_of(network, *key);
  // Any viewing key that decodes must also be able to derive addresses; the addresses themselves
  // are dropped.
  if (const auto key = viewkey::decode(network, text)) {
    key->keys.orchard_address(0);
    std::ignore = key->keys.sapling_address_from(0);
  }
}

/// Each check says that what was accepted is written back as it was read.
void run(std::string_view input) {
  // An empty input has no first byte to choose a wrapping, and `front()` on it would be undefined.
  if (input.empty()) return;
  const std::string text = wrap(input.front(), input.substr(1));
  check_codecs(text);
  check_plain_texts(text);
  // Each text is tried on both networks, so an address of one also goes through the other's
  // reading.
  for (const Network network : {Network::Regtest, Network::Mainnet}) check_addresses_and_keys(network, text);
}

Seeds seeds() {
  const Scene& scene = Scene::get();
  Seeds seeds;
  for (const std::string_view text : {test::BOB_PHRASE,
                                      {"20999999.99999999"},
                                      {" ǅ\u3000ﬁ\t\x1b"},
                                      {"https://[::1]:8732/node/"},
                                      {"http://me:pw@localhost?x"}})
    seeds.push_back(PLAIN + std::string(text));
  // Every text goes in twice: as it is, and unwrapped behind its mark. Changes to the second form
  // reach the payload, because `wrap` computes a new checksum over it.
  for (const std::string& text :
       {scene.transparent_address, scene.sapling_address, scene.unified_address, viewing_key_text(true),
        viewing_key_text(false), std::string(test::FOREIGN_WIF)})
    seeds.insert(seeds.end(), {PLAIN + text, unwrap(text)});

  constexpr std::size_t PLACE_IN_HIERARCHY_SIZE = 41;
  // Spelled directly in the form that `wrap` reads: mark, prefix, space, bytes. The zeros stand
  // before the key's own bytes.
  seeds.push_back(BECH32 + std::string(prefixes_of(Network::Regtest).sapling_extfvk) + ' ' +
                  std::string(PLACE_IN_HIERARCHY_SIZE, '\0') + string_of(scene.keys.sapling.full()->bytes()));
  return seeds;
}

const Target TARGET(Target::Form::Bytes, seeds, run);

}  // namespace
}  // namespace fuzz
