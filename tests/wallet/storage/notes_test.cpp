/*
 * Checks that stored notes turn back into the notes they were made from, and that damage is
 * reported by the name of the damaged part. The record tests build a sound record with create(),
 * swap one text member through with(), and decode it again. The last test builds a small tree and
 * checks that the anchor taken from the stored tip equals the root reached from a stored witness,
 * which a spend needs to agree.
 */
#include "wallet/storage/notes.h"

#include <gmock/gmock.h>

#include "tests/support/results.h"
#include "wallet/storage/scan_state.h"
#include "zcash/witnessed_tree.h"

namespace brimlet {
namespace {

using orchard_pool::OrchardNoteRec;
using sapling::NoteRec;
using zcash::Orchard;
using zcash::Sapling;

/// 32 bytes above the modulus of every field.
const std::string TOO_LARGE(64, 'f');

template <class Pool>
zcash::Address<Pool> some_address() {
  return must(zcash::SpendingKey<Pool>::from_seed(Bytes32{7}, 1)).full_viewing_key().change_address();
}

auto IsCorrupt(const std::string& part) { return FailsWith("wallet file is corrupt: " + part); }

// Takes the record by value, so each case damages a fresh copy and the sound one stays usable for
// the next.
template <class Record>
Record with(Record record, std::string Record::* member, const std::string& text) {
  record.*member = text;
  return record;
}

TEST(NoteRec, KeepsBothFormsOfTheRandomSeedApart) {
  for (const bool before_zip212 : {true, false}) {
    const zcash::SaplingNote note{some_address<Sapling>(), 5, Bytes32{0xAB}, before_zip212};
    const NoteRec record = NoteRec::create("id", 1, 2, note, true, std::nullopt, zcash::NO_MEMO);
    // The seed is stored behind a lead byte that tells its form, 01 before ZIP 212 and 02 after
    // it: 2 + 64 hex digits. The memo is 2 + 1022 = 1024 digits, which are 512 bytes.
    EXPECT_EQ(record, (NoteRec{"id", 1, 2, 5, true, platform::to_hex(note.recipient.bytes()),
                               (before_zip212 ? "01ab" : "02ab") + std::string(62, '0'), "",
                               "f6" + std::string(1022, '0')}));
    EXPECT_EQ(must(record.note()), note);
  }
}

TEST(NoteRec, NamesThePartThatIsDamaged) {
  const NoteRec record = NoteRec::create("id", 0, 0, {some_address<Sapling>()}, false, Bytes32{}, {});
  for (const std::string& text : {record.recipient.substr(2), std::string(86, 'f'), std::string("xy")})
    EXPECT_THAT(with(record, &NoteRec::recipient, text).note(), IsCorrupt("sapling note recipient"));
  // One byte short, an unknown lead byte, and a value beyond the field. The last is refused only
  // behind 01, where the bytes must be a field element; behind 02 they are a plain seed, so the
  // same bytes succeed below.
  for (const std::string& text : {record.rseed.substr(2), "03" + record.rseed.substr(2), "01" + TOO_LARGE})
    EXPECT_THAT(with(record, &NoteRec::rseed, text).note(), IsCorrupt("sapling note rseed"));
  EXPECT_THAT(with(record, &NoteRec::rseed, "02" + TOO_LARGE).note(), Succeeds());
  EXPECT_THAT(record.read_witness(), IsCorrupt("sapling note witness"));
}

TEST(OrchardNoteRec, GivesItsNoteBackOrNamesThePartThatIsDamaged) {
  using Record = OrchardNoteRec;
  // Rho and the seed differ, so a record that swapped them could not give an equal note back.
  const zcash::OrchardNote note{some_address<Orchard>(), 5, Bytes32{1}, Bytes32{2}};
  const Record record = Record::create("id", 3, 4, note, false, Bytes32{0xCD}, {});
  EXPECT_EQ(must(record.note()), note);
  EXPECT_EQ(record.action_index, 3);
  EXPECT_EQ(record.nullifier, "cd" + std::string(62, '0'));
  EXPECT_THAT(with(record, &Record::recipient, record.recipient.substr(2)).note(),
              IsCorrupt("orchard note recipient"));
  EXPECT_THAT(with(record, &Record::rho, TOO_LARGE).note(), IsCorrupt("orchard note rho"));
  EXPECT_THAT(with(record, &Record::rseed, "00").note(), IsCorrupt("orchard note rseed"));
  EXPECT_THAT(record.read_witness(), IsCorrupt("orchard note witness"));
}

TEST(ScanState, AnchorsEachPoolAtTheRootThatItsStoredWitnessLeadsTo) {
  zcash::WitnessedTree<Orchard> tree;
  must(tree.append(Bytes32{1}));
  const zcash::WitnessId id = tree.witness_last_leaf().value();
  // The witness was taken when the tree had one leaf. These two leaves must move it forward, or
  // its root would be that of an older tree and differ from the tip's.
  for (const Bytes32 leaf : {Bytes32{2}, Bytes32{3}}) must(tree.append(leaf));
  const OrchardNoteRec record{.witness = orchard_pool::witness_hex(tree.witness(id))};

  sapling::SaplingState state;
  EXPECT_THAT(state.anchor(), FailsWith("internal error: not scanned"));
  state.tip = {.tree = "000000", .orchard_tree = orchard_pool::tree_hex(tree.tree())};
  EXPECT_EQ(must(state.anchor()), zcash::empty_root<Sapling>());
  EXPECT_EQ(must(state.orchard_anchor()), must(record.read_witness()).root());

  state.tip = {.tree = "01" + TOO_LARGE + "0000", .orchard_tree = ""};
  EXPECT_THAT(state.anchor(), IsCorrupt("sapling note tree"));
  EXPECT_THAT(state.orchard_anchor(), IsCorrupt("orchard note tree"));
}

}  // namespace
}  // namespace brimlet
