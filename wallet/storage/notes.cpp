/*
 * Turns decrypted shielded notes into stored records and stored records back into notes, witnesses
 * and trees. On the way out, `new_record` fills what both pools share and each `create` adds its
 * pool's own parts. On the way back, each text is decoded from hex, parsed or checked by the
 * pool's rules, and refused with an error naming the pool and the part, so a damaged record never
 * yields a half-read note.
 */
#include "wallet/storage/notes.h"

#include <fmt/core.h>

#include "platform/text.h"

namespace brimlet {
namespace {

using platform::from_hex;
using platform::to_hex;
using zcash::Orchard;
using zcash::Sapling;

// These values are written to the wallet file as the first byte of a Sapling `rseed`, so changing
// one would make stored notes unreadable or read under the other rule.
constexpr std::uint8_t RSEED_BEFORE_ZIP212 = 1;
constexpr std::uint8_t RSEED_SINCE_ZIP212 = 2;

template <class Pool>
error::CorruptWalletFile corrupt(std::string_view part) {
  return {fmt::format("{} note {}", platform::ascii_lower_case(Pool::NAME), part)};
}

// `Stored` and `Pool` appear only in the result, so callers have to name both. Bad hex and bytes
// that do not parse give the same error, since either way the stored part is unusable.
template <template <class> class Stored, class Pool>
Result<Stored<Pool>> parse_hex(std::string_view text, std::string_view part) {
  const Bytes bytes = TRY_OR(from_hex(text), corrupt<Pool>(part));
  return TRY_OR(Stored<Pool>::parse(bytes), corrupt<Pool>(part));
}

template <class Pool>
Result<zcash::Address<Pool>> read_recipient(std::string_view text) {
  const Bytes bytes = TRY_OR(from_hex(text), corrupt<Pool>("recipient"));
  return TRY_OR(zcash::Address<Pool>::from_bytes(bytes), corrupt<Pool>("recipient"));
}

/// With the members that both pools' records have.
template <class Record, class Note>
Record new_record(const std::string& txid, std::uint32_t height, const Note& note, bool internal,
                  const std::optional<Bytes32>& nullifier, const zcash::MemoBytes& memo) {
  // Designated initializers have to follow declaration order, so both record types must keep these
  // members in this relative order. Index, seed, witness and spending members stay at their
  // defaults here.
  return {.txid = txid,
          .height = height,
          .value = note.value,
          .internal = internal,
          .recipient = to_hex(note.recipient.bytes()),
          .nullifier = nullifier ? to_hex(*nullifier) : "",
          .memo = to_hex(memo)};
}

}  // namespace

namespace storage {

template <class Pool>
Result<zcash::CommitmentTree<Pool>> tree_from_hex(std::string_view text) {
  return parse_hex<zcash::CommitmentTree, Pool>(text, "tree");
}

// The template's body is in this source file while the header only declares it, and the header's
// `tree_from_hex` constants for each pool point at these two instantiations. Another pool would
// need a line of its own.
template Result<zcash::CommitmentTree<Sapling>> tree_from_hex<Sapling>(std::string_view text);
template Result<zcash::CommitmentTree<Orchard>> tree_from_hex<Orchard>(std::string_view text);

}  // namespace storage

namespace sapling {

NoteRec NoteRec::create(const std::string& txid, std::uint32_t output_index, std::uint32_t height,
                        const zcash::SaplingNote& note, bool internal,
                        const std::optional<Bytes32>& nullifier, const zcash::MemoBytes& memo) {
  auto record = new_record<NoteRec>(txid, height, note, internal, nullifier, memo);
  // A note from before ZIP 212 with a seed of 32 bytes is stored as "01" and 64 more digits, 66 in
  // all.
  const ByteArray<1> tag{note.before_zip212 ? RSEED_BEFORE_ZIP212 : RSEED_SINCE_ZIP212};
  record.output_index = output_index;
  record.rseed = to_hex(tag) + to_hex(note.rseed);
  return record;
}

Result<zcash::SaplingNote> NoteRec::note() const {
  const auto address = TRY(read_recipient<Sapling>(recipient));
  const auto tagged = TRY_OR(from_hex<1 + sizeof(Bytes32)>(rseed), corrupt<Sapling>("rseed"));
  const zcash::SaplingNote note{.recipient = address,
                                .value = value,
                                .rseed = *platform::to_array<sizeof(Bytes32)>(ByteView(tagged).subspan(1)),
                                .before_zip212 = tagged.front() == RSEED_BEFORE_ZIP212};
  // Any tag but 01 leaves `before_zip212` false, so a tag of 03 would pass for a newer note
  // without this test.
  const bool known_tag = note.before_zip212 || tagged.front() == RSEED_SINCE_ZIP212;
  if (!known_tag || !Sapling::is_valid(note)) return fail(corrupt<Sapling>("rseed"));
  return note;
}

Result<zcash::IncrementalWitness<Sapling>> NoteRec::read_witness() const {
  return parse_hex<zcash::IncrementalWitness, Sapling>(witness, "witness");
}

}  // namespace sapling

namespace orchard_pool {

OrchardNoteRec OrchardNoteRec::create(const std::string& txid, std::uint32_t action_index,
                                      std::uint32_t height, const zcash::OrchardNote& note, bool internal,
                                      const std::optional<Bytes32>& nullifier, const zcash::MemoBytes& memo) {
  auto record = new_record<OrchardNoteRec>(txid, height, note, internal, nullifier, memo);
  record.action_index = action_index;
  record.rho = to_hex(note.rho);
  record.rseed = to_hex(note.rseed);
  return record;
}

Result<zcash::OrchardNote> OrchardNoteRec::note() const {
  const auto address = TRY(read_recipient<Orchard>(recipient));
  const auto rho_bytes = from_hex<sizeof(Bytes32)>(rho);
  // `rho` is checked first because the check of `rseed` depends on it.
  if (!rho_bytes || !Orchard::is_rho(*rho_bytes)) return fail(corrupt<Orchard>("rho"));
  const auto rseed_bytes = from_hex<sizeof(Bytes32)>(rseed);
  if (!rseed_bytes || !Orchard::is_rseed(*rseed_bytes, *rho_bytes)) return fail(corrupt<Orchard>("rseed"));
  const zcash::OrchardNote note{
      .recipient = address, .value = value, .rho = *rho_bytes, .rseed = *rseed_bytes};
  // Reached when each part passes alone, so the error blames the parts together.
  if (!Orchard::is_valid(note)) return fail(corrupt<Orchard>("parts"));
  return note;
}

Result<zcash::IncrementalWitness<Orchard>> OrchardNoteRec::read_witness() const {
  return parse_hex<zcash::IncrementalWitness, Orchard>(witness, "witness");
}

}  // namespace orchard_pool
}  // namespace brimlet
