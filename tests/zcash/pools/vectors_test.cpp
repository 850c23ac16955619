/*
 * Checks key derivation, note commitments, nullifiers and note decryption in both pools against
 * tables of known answers. Rows are read by column name, and joined puts several columns together
 * where an encoding is their concatenation. expect_derived starts from a row's seed and account
 * and compares whatever its callback makes of the viewing key; the later tests build keys and
 * notes from their parts instead.
 */
#include "tests/support/vectors.h"

#include "tests/support/results.h"
#include "zcash/pools/pools.h"

namespace zcash {
namespace {

using test::VectorCase;
using PoolVectors = test::VectorTest;

constexpr std::uint32_t ZCASH_COIN_TYPE = 133;

// The columns are appended in the order given, which must be the order of the fields in the
// encoding.
Bytes joined(const VectorCase& row, std::initializer_list<const char*> columns) {
  Bytes bytes;
  for (const char* column : columns) platform::append(bytes, row.at(column).bytes());
  return bytes;
}

// Copies a key's bytes into the type that rows return, so the two can be compared.
Bytes plain(ByteView secret) { return {secret.begin(), secret.end()}; }

// An encoded address is the diversifier followed by pk_d. An encoding that is refused throws here
// and fails the test.
template <class Pool>
Address<Pool> default_address(const VectorCase& row) {
  return Address<Pool>::from_bytes(joined(row, {"default_d", "default_pk_d"})).value();
}

/// Compares `derive` of each case's account with `column`, where that is not null.
template <class Pool, class Derive>
void expect_derived(const std::vector<VectorCase>& rows, const std::string& column, Derive derive) {
  // Rows without a value are skipped, so a column that is null throughout would pass without a
  // single comparison. The count rules that out.
  int compared = 0;
  for (const VectorCase& row : rows) {
    if (!row.at(column).text) continue;
    const auto account = static_cast<std::uint32_t>(row.at("account").number());
    const auto key =
        must(SpendingKey<Pool>::from_seed(row.at("root_seed").bytes(), ZCASH_COIN_TYPE, account));
    // The row goes along because some callbacks need more of it than the key, such as the
    // diversifier index.
    EXPECT_EQ(derive(key.full_viewing_key(), row), row.at(column).bytes()) << column << " of " << account;
    ++compared;
  }
  EXPECT_GT(compared, 0) << column;
}

TEST_F(PoolVectors, SeedsGiveTheirViewingKeys) {
  // The callbacks take any key type, so one of them serves both pools.
  const auto full = [](const auto& key, const VectorCase&) { return plain(key.bytes()); };
  expect_derived<Sapling>(cases("unified_full_viewing_keys.json"), "sapling_fvk_bytes", full);
  expect_derived<Orchard>(cases("unified_full_viewing_keys.json"), "orchard_fvk_bytes", full);

  const auto incoming = [](const auto& key, const VectorCase&) {
    return plain(key.ivk(Scope::External).bytes());
  };
  expect_derived<Sapling>(cases("unified_incoming_viewing_keys.json"), "sapling_ivk_bytes", incoming);
  expect_derived<Orchard>(cases("unified_incoming_viewing_keys.json"), "orchard_ivk_bytes", incoming);
}

TEST_F(PoolVectors, SeedsGiveTheirAddresses) {
  const auto address = [](const auto& key, const VectorCase& row) {
    const DiversifierIndex index = row.at("diversifier_index").number();
    const auto found = key.ivk(Scope::External).find_address(index).value();
    // find_address moves on when an index gives no address. The row's own index must be the one
    // found, or the address would be compared with the wrong one.
    EXPECT_TRUE(found.index == index);
    return plain(found.address.bytes());
  };
  expect_derived<Sapling>(cases("unified_address.json"), "sapling_raw_addr", address);
  expect_derived<Orchard>(cases("unified_address.json"), "orchard_raw_addr", address);
}

TEST_F(PoolVectors, SaplingKeysAndNotes) {
  for (const VectorCase& row : cases("sapling_key_components.json")) {
    // These keys have no dk, and nothing here depends on it, so sk fills its place.
    const auto key = Sapling::FullViewingKey::from_bytes(joined(row, {"ak", "nk", "ovk", "sk"})).value();
    // The incoming key is encoded as dk and then ivk, so the sk that stood in for dk comes out in
    // front.
    EXPECT_EQ(plain(key.ivk(Scope::External).bytes()), joined(row, {"sk", "ivk"}));
    EXPECT_EQ(plain(key.ovk(Scope::External)), row.at("ovk").bytes());

    // note_r is the randomness itself and not a seed for it, which before_zip212 says. Without the
    // flag the commitment would be derived differently.
    const SaplingNote note{.recipient = default_address<Sapling>(row),
                           .value = row.at("note_v").number(),
                           .rseed = row.at("note_r").array<32>(),
                           .before_zip212 = true};
    EXPECT_EQ(Sapling::commitment(note), row.at("note_cmu").array<32>());
    // A Sapling nullifier depends on the note's place in the tree, so the row's position is
    // needed.
    EXPECT_EQ(Sapling::nullifier(note, key, Scope::External, row.at("note_pos").number()),
              row.at("note_nf").array<32>());
  }
}

TEST_F(PoolVectors, OrchardKeysAndNotes) {
  for (const VectorCase& row : cases("orchard_key_components.json")) {
    // Unlike in Sapling, dk is not part of this encoding. It is derived, so the dk columns below
    // test something.
    const auto key = Orchard::FullViewingKey::from_bytes(joined(row, {"ak", "nk", "rivk"})).value();
    EXPECT_EQ(plain(key.ivk(Scope::External).bytes()), joined(row, {"dk", "ivk"}));
    EXPECT_EQ(plain(key.ivk(Scope::Internal).bytes()), joined(row, {"internal_dk", "internal_ivk"}));
    EXPECT_EQ(plain(key.ovk(Scope::External)), row.at("ovk").bytes());
    EXPECT_EQ(plain(key.ovk(Scope::Internal)), row.at("internal_ovk").bytes());
    // The default address is the one at index 0.
    EXPECT_EQ(key.ivk(Scope::External).find_address(0)->address, default_address<Orchard>(row));

    const OrchardNote note{default_address<Orchard>(row), row.at("note_v").number(),
                           row.at("note_rho").array<32>(), row.at("note_rseed").array<32>()};
    EXPECT_EQ(Orchard::commitment(note), row.at("note_cmx").array<32>());
    // The position does not enter an Orchard nullifier, so 0 stands for any.
    EXPECT_EQ(Orchard::nullifier(note, key, Scope::External, 0), row.at("note_nf").array<32>());
  }
}

TEST_F(PoolVectors, OrchardActionsOpenForRecipientAndPayer) {
  const auto rows = cases("orchard_note_encryption.json");
  // keys and actions are filled from the same rows, so key i belongs to action i.
  std::vector<Orchard::IncomingViewingKey> keys;
  std::vector<OrchardAction> actions;
  for (const VectorCase& row : rows) {
    keys.push_back(Orchard::IncomingViewingKey::from_bytes(row.at("incoming_viewing_key").bytes()).value());
    actions.push_back(
        {{row.at("cv_net").array<32>(), row.at("cmx").array<32>(), row.at("ephemeral_key").array<32>(),
          row.at("c_enc").array<580>(), row.at("c_out").array<80>()},
         row.at("rho").array<32>()});
  }
  // Collected in a second loop, once actions has stopped growing: a push_back may move the
  // elements and leave earlier pointers dangling.
  std::vector<const OrchardAction*> pointers;
  for (const OrchardAction& action : actions) pointers.push_back(&action);

  const auto found = Orchard::decrypt(keys, pointers);
  // Every key is tried on the actions together, so this count also shows that no key opens an
  // action of another row. It is fatal because found is indexed below.
  ASSERT_EQ(found.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const VectorCase& row = rows[i];
    const OrchardNote note{default_address<Orchard>(row), row.at("v").number(), row.at("rho").array<32>(),
                           row.at("rseed").array<32>()};
    EXPECT_THAT(std::pair(found[i].output, found[i].key), testing::Pair(i, i));
    const auto recovered = Orchard::recover(OutgoingViewingKey(row.at("ovk").array<32>()), actions[i]);
    // The recipient's and the payer's results are brought to one type and must both show the row's
    // note and memo.
    for (const Orchard::Plaintext& opened : {Orchard::Plaintext(found[i]), recovered.value()}) {
      EXPECT_EQ(opened.note, note);
      EXPECT_EQ(opened.memo, row.at("memo").array<512>());
    }
  }
}

}  // namespace
}  // namespace zcash
