/*
 * Turns the text a user typed into a recipient with a kind, an address and a memo field.
 * resolve_recipient trims the text and tries it as a Sapling address, then as a unified one, then
 * as a transparent one, and the era can refuse each outcome. A unified address that resolves to
 * Orchard keeps its full text, so choose_receiver can decode it again later and fall back to the
 * Sapling receiver while Orchard is still closed.
 */
#include "wallet/wallet/recipients.h"

#include <fmt/core.h>

#include "platform/codec/hex.h"
#include "platform/text.h"
#include "wallet/keys/transparent.h"
#include "wallet/orchard_pool/address.h"
#include "wallet/protocol/memo.h"
#include "wallet/sapling/address.h"

namespace brimlet::wallet {
namespace {

using Kind = Recipient::Kind;

// The memo is encoded first, so one that is too long fails before a recipient exists.
Result<Recipient> shielded(Kind kind, std::string_view address, std::string_view memo) {
  std::string field = TRY(memo_hex(memo));
  return Recipient{kind, std::string(address), std::move(field)};
}

std::optional<keys::TransparentAddress> transparent_receiver(
    const orchard_pool::UnifiedReceivers& receivers) {
  using enum keys::TransparentAddress::Kind;
  if (receivers.p2pkh) return keys::TransparentAddress{PublicKeyHash, *receivers.p2pkh};
  if (receivers.p2sh) return keys::TransparentAddress{ScriptHash, *receivers.p2sh};
  return std::nullopt;
}

// The first usable receiver wins: Orchard, then Sapling, then transparent. Orchard is accepted
// here even if it has not opened yet, because choose_receiver settles that later.
Result<Recipient> resolve_unified(const Era& era, std::string_view text,
                                  const orchard_pool::UnifiedReceivers& receivers, std::string_view memo) {
  if (receivers.orchard) return shielded(Kind::Orchard, text, memo);
  if (!era.sapling_allowed()) return fail(era.sapling_refusal(text));
  if (receivers.sapling)
    return shielded(Kind::Sapling, sapling::encode_address(era.network, *receivers.sapling), memo);

  if (!memo.empty()) return fail(error::InvalidAddress{"a memo needs a shielded recipient"});
  const auto receiver =
      TRY_OR(transparent_receiver(receivers),
             error::InvalidAddress{fmt::format("{} has no receiver this wallet can pay", text)});
  if (era.shielded_only()) return fail(era.transparent_refusal(text));
  return Recipient{Kind::Transparent, keys::encode_transparent(era.network, receiver)};
}

}  // namespace

Result<Recipient> resolve_recipient(const Era& era, std::string_view typed, std::string_view memo) {
  const std::string_view text = platform::trim(typed);
  if (sapling::decode_address(era.network, text)) {
    if (!era.sapling_allowed()) return fail(era.sapling_refusal(text));
    return shielded(Kind::Sapling, text, memo);
  }
  if (const auto receivers = TRY(orchard_pool::decode_unified(era.network, text)))
    return resolve_unified(era, text, *receivers, memo);

  // Only the check matters here: the parsed destination is dropped and the trimmed text is kept as
  // the address.
  TRY(keys::parse_destination(era.network, text));
  if (era.shielded_only()) return fail(era.transparent_refusal(text));
  if (!memo.empty())
    return fail(error::InvalidAddress{"a memo needs a shielded (Sapling or unified) recipient"});
  return Recipient{Kind::Transparent, std::string(text)};
}

Result<Recipient> choose_receiver(const Era& era, Recipient recipient) {
  // Other kinds pass through unchanged, so this can be called on any resolved recipient.
  if (recipient.kind != Kind::Orchard || era.orchard_open()) return recipient;
  if (!era.sapling_allowed()) return fail(era.orchard_start_refusal(recipient.address));

  const auto receivers = TRY(orchard_pool::decode_unified(era.network, recipient.address));
  if (!receivers) return fail(error::InvalidAddress{recipient.address + " is not a unified address"});
  if (!receivers->sapling) return fail(era.orchard_start_refusal(recipient.address));
  return Recipient{Kind::Sapling, sapling::encode_address(era.network, *receivers->sapling), recipient.memo};
}

bool is_shielded_address(Network network, std::string_view typed) {
  const std::string_view text = platform::trim(typed);
  if (sapling::decode_address(network, text)) return true;
  // A decoding error and a text of another kind both become an empty result, so the answer is
  // simply false.
  const auto receivers = orchard_pool::decode_unified(network, text).value_or(std::nullopt);
  return receivers && (receivers->orchard || receivers->sapling);
}

Result<std::string> memo_hex(std::string_view memo) {
  // The size counts bytes, not characters: 200 characters of three UTF-8 bytes each make 600 and
  // are refused.
  if (memo.size() > memo::MEMO_SIZE) return fail(error::InvalidAmount{"memo is longer than 512 bytes"});
  using memo::Memo;
  const Memo meaning = memo.empty() ? Memo{Memo::Empty{}} : Memo{Memo::Text{std::string(memo)}};
  return platform::to_hex(memo::MemoBytes::from(meaning).bytes);
}

}  // namespace brimlet::wallet
