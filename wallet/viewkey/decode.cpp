/*
 * Turns pasted text into the viewing keys of a watch-only wallet, or into an error that explains
 * what was pasted. decode first turns away spending keys and Zcash keys, then read_key tries the
 * unified full, unified incoming and Sapling extended encodings in turn. A prefix of another
 * network ends the search at once, while an unknown one lets it go on. At the end decode drops
 * what the network cannot use and insists that some key remains.
 */
#include "wallet/viewkey/decode.h"

#include <fmt/core.h>

#include "platform/codec/bech32.h"
#include "platform/text.h"
#include "wallet/params.h"
#include "wallet/protocol/prefixes.h"
#include "zcash/unified.h"

namespace brimlet::viewkey {
namespace {

namespace unified = zcash::unified;
using error::InvalidKey;
using PrefixKind = std::string_view Prefixes::*;

/// Tells the user what was pasted by mistake.
Result<void> refuse_foreign_keys(std::string_view text) {
  // The text may turn out to be a spending key, so the copy is kept in a SecretString. Lower case
  // is needed because Bech32 text may also be written all in capitals.
  SecretString lower;
  for (const char letter : text) lower.push_back(platform::ascii_lower_case(letter));
  if (lower.view().find("secret") != std::string_view::npos)
    return fail(InvalidKey{
        "this is a spending key, not a viewing key; a watch-only wallet never holds a spending key"});

  // Matching only the start covers the test network forms too: "uviewtest1…" begins with "uview".
  constexpr std::pair<std::string_view, std::string_view> ZCASH_KEYS[] = {
      {"uview", "unified full viewing key"},
      {"uivk", "unified incoming viewing key"},
      {"zxview", "Sapling viewing key"},
  };
  for (const auto& [start, name] : ZCASH_KEYS)
    if (lower.view().starts_with(start))
      return fail(InvalidKey{fmt::format(
          "this is a Zcash {}; Brimlet viewing keys start with nuview, nuivk or nxview (see `viewing-key`)",
          name)});
  return {};
}

/// Whether `prefix` is of that kind; fails when it is, but on another network.
Result<bool> has_prefix(Network network, PrefixKind kind, std::string_view prefix) {
  const auto found = network_of_prefix(kind, prefix);
  if (found && *found != network) return fail(error::WrongNetwork{std::string(name_of(*found)), network});
  return found.has_value();
}

// Key selects full or incoming keys, and the assignment to PoolKeys derives the scoped keys from
// them. A missing item leaves its pool absent, but an invalid one fails the whole key. DecodedKey
// only views the encoding name, so callers must pass a string that outlives it, such as a literal.
template <template <class> class Key>
Result<DecodedKey> keys_of(const unified::Container& container, std::string_view encoding) {
  ViewingKeys keys;
  if (const auto item = container.find(unified::Typecode::Orchard))
    keys.orchard = TRY_OR(Key<Orchard>::from_bytes(*item), InvalidKey{"invalid Orchard item"});
  if (const auto item = container.find(unified::Typecode::Sapling))
    keys.sapling = TRY_OR(Key<Sapling>::from_bytes(*item), InvalidKey{"invalid Sapling item"});
  return DecodedKey{std::move(keys), encoding};
}

// Looks for the prefix on every network, as such a key is of no use on any. Other prefixes pass,
// which leaves them to the general refusal at the end of read_key.
Result<void> refuse_bare_sapling_key(std::string_view prefix) {
  const bool incoming = network_of_prefix(&Prefixes::sapling_ivk, prefix).has_value();
  if (!incoming && !network_of_prefix(&Prefixes::sapling_fvk, prefix)) return {};
  return fail(InvalidKey{fmt::format(
      "a bare Sapling {0} viewing key ({1}…) has no diversifier key, so a watch-only wallet could neither "
      "make deposit addresses nor attribute deposits to them; import the unified {0} viewing key "
      "(`viewing-key{2}` on the wallet that holds the seed) instead",
      incoming ? "incoming" : "full", prefix, incoming ? " --incoming" : "")});
}

Result<DecodedKey> read_key(Network network, std::string_view text) {
  // A failed decode is not an error yet, since the text may still be one of the later encodings.
  if (const auto full = unified::decode(unified::Kind::FullViewingKey, text))
    if (TRY(has_prefix(network, &Prefixes::unified_fvk, full->prefix)))
      return keys_of<zcash::FullViewingKey>(*full, "ufvk");

  if (const auto incoming = unified::decode(unified::Kind::IncomingViewingKey, text))
    if (TRY(has_prefix(network, &Prefixes::unified_ivk, incoming->prefix)))
      return keys_of<zcash::IncomingViewingKey>(*incoming, "uivk");

  const auto sapling = platform::from_bech32(text);
  // Sapling keys carry the original Bech32 checksum, unified ones Bech32m. Text with the newer
  // checksum is no Sapling key and falls through.
  if (sapling && sapling->checksum == platform::Bech32Checksum::Classic) {
    if (TRY(has_prefix(network, &Prefixes::sapling_extfvk, sapling->prefix))) {
      const auto key = TRY_OR(zcash::parse_extended_full_viewing_key(sapling->data),
                              InvalidKey{"invalid Sapling extended full viewing key"});
      // The Orchard part stays absent, so decode refuses this key on an Orchard-only network.
      return DecodedKey{{.sapling = key}, "sapling-extfvk"};
    }
    TRY(refuse_bare_sapling_key(sapling->prefix));
  }
  return fail(InvalidKey{"not a Brimlet viewing key (expected nuview…, nuivk… or nxview…)"});
}

}  // namespace

Result<DecodedKey> decode(Network network, std::string_view text) {
  text = platform::trim(text);
  TRY(refuse_foreign_keys(text));
  DecodedKey decoded = TRY(read_key(network, text));

  ViewingKeys& keys = decoded.keys;
  // Runs before the general check so that a Sapling-only key gets the message about this network.
  // A unified key with both items goes on with its Orchard part alone.
  if (params::is_orchard_only(network)) {
    keys.sapling = {};
    if (keys.orchard.absent())
      return fail(InvalidKey{fmt::format(
          "Brimlet {0} is Orchard only and this key has no Orchard item; import the unified viewing key "
          "(`viewing-key`) of a {0} wallet",
          name_of(network))});
  }
  // Reached with nothing when a unified key holds only items that keys_of does not read, such as a
  // transparent one.
  if (keys.sapling.absent() && keys.orchard.absent())
    return fail(
        InvalidKey{"the key has no Sapling or Orchard item; transparent viewing keys are not supported"});
  return decoded;
}

}  // namespace brimlet::viewkey
