/*
 * Reads and writes transactions and blocks and compares their ids, digests and roots with
 * published vectors, real blocks and values worked out by hand. Valid input must come back byte
 * for byte or give the expected hashes, while damaged input must fail with a particular message.
 * with_every_part supplies a small transaction that parses but would not verify; tests change it
 * before or after encoding. The last tests cover the small formats: compact sizes, printed ids and
 * script forms.
 */
#include "zcash/transaction.h"

#include "platform/codec/hex.h"
#include "tests/support/merkle_root.h"
#include "tests/support/results.h"
#include "tests/support/vectors.h"
#include "zcash/block.h"
#include "zcash/digest.h"
#include "zcash/pools/pools.h"
#include "zcash/script.h"
#include "zcash/witnessed_tree.h"

namespace zcash {
namespace {

using platform::to_hex;

constexpr std::uint32_t NU5 = 0xC2D6D0B4;
// The one branch the parser is told to accept. Older blocks parse with it as well, because
// transactions before version 5 do not carry a branch id.
constexpr std::array BRANCHES{NU5};
constexpr const char* CUT_OFF = "failed to fill whole buffer";

/// Spaces are for the reader of the test.
Bytes hex(std::string text) {
  std::erase(text, ' ');
  return platform::from_hex(text).value();
}

// Reads hashes straight from a raw block header: the Merkle root at 36, after the version's 4
// bytes and the previous hash's 32, and the Sapling root at 68, right behind it.
Bytes32 at_offset(ByteView bytes, std::size_t offset) {
  return platform::to_array<32>(bytes.subspan(offset, 32)).value();
}

// One element in every list, so that each section is written. Fields left out are zero, which is
// in range for those the parser checks, and each test spoils one of them from there.
Transaction with_every_part() {
  return {.branch_id = NU5,
          .inputs = {{.script = {1, 2}}},
          .outputs = {{.value = 7, .script = {3}}},
          .sapling = SaplingBundle{.spends = {{}}, .outputs = {{}}},
          .orchard = OrchardBundle{.actions = {{}}, .proof = {4}}};
}

class TransactionVectors : public test::VectorTest {
 protected:
  static Bytes raw_block(int height) { return hex_file("blocks/" + std::to_string(height) + ".hex"); }
};

TEST_F(TransactionVectors, Version5IsReadWrittenAndDigested) {
  for (const auto& row : cases("zip_0244.json")) {
    const Bytes raw = row.at("tx").bytes();
    const Transaction tx = must(parse_transaction(raw, BRANCHES));
    EXPECT_EQ(tx.id.bytes, row.at("txid").array<32>());
    EXPECT_EQ(serialize(tx), raw);

    std::vector<TxOut> spent;
    // The size before the push is the index of the coin being added, which pairs each amount with
    // its script.
    for (const auto& amount : row.at("amounts").items)
      spent.push_back({amount.number(), row.at("script_pubkeys").items.at(spent.size()).bytes()});
    const SignatureDigests digests = signature_digests(tx, spent);
    EXPECT_EQ(digests.shielded, row.at("sighash_shielded").array<32>());
    // Null for rows that have no transparent input to sign; otherwise it names the input that
    // sighash_all belongs to.
    if (const auto& input = row.at("transparent_input"); input.text) {
      EXPECT_EQ(digests.inputs.at(input.number()), row.at("sighash_all").array<32>());
    }
  }
}

TEST_F(TransactionVectors, RealBlocksOfEveryEraGiveTheirHashesAndMerkleRoots) {
  const std::tuple<int, const char*, std::size_t> blocks[] = {
      {396, "000000e869e3a0fa79858a51b4b1d09a6480dcdb37bae63653fcb11a718abf3f", 2},
      {347501, "000000000a915a2d1d0d438469dfb0c9a7acaee2dd98e41e521e06a9d02458d3", 4},
      {419200, "00000000025a57200d898ac7f21e26bf29028bbe96ec46e05b2c17cc9db9e4f3", 1},
      {419201, "00000000014d117faa2ea701b24261d364a6c6a62e5bc4bc27335eb9b3c1e2a8", 10},
      {419202, "000000000259e0c1db3ae6e90142bb997185f3b359c70ad4e04c4afdc1293889", 4},
      {1687107, "00000000005a5e6f54c494b6317f3e800ce89a716584e62dcb35c2b3ace4b498", 6},
      {1687113, "0000000001420e63d7476359ccba1b1a8ea0c7581a97c0a792f967fb8b3cbbb1", 10}};
  for (const auto& [height, hash, count] : blocks) {
    SCOPED_TRACE(height);
    const Bytes raw = raw_block(height);
    const Block block = must(parse_block(raw, BRANCHES));
    // Hashes are shown with their last byte first, so the stored one is reversed for the
    // comparison.
    EXPECT_EQ(platform::to_reversed_hex(block.hash), hash);
    // Fatal, since front and back below need at least one transaction.
    ASSERT_EQ(block.transactions.size(), count);
    std::vector<TxId> ids;
    for (const Transaction& tx : block.transactions) ids.push_back(tx.id);
    // The root in the header covers all ids in order, so it checks each of them, whatever the
    // transaction's version.
    EXPECT_EQ(test::merkle_root(ids), at_offset(raw, 36));
    // The same block read again with its ids put off must give the same ones when they are asked
    // for.
    std::vector<TxId> asked;
    for (const Transaction& tx : must(parse_block(raw, BRANCHES, TxIds::WhenAsked)).transactions)
      asked.push_back(id_of(tx));
    EXPECT_EQ(asked, ids);
    EXPECT_TRUE(block.transactions.front().is_coinbase());
    // In a block of one, such as 419200, the last transaction is the coinbase itself, so the check
    // applies from two on.
    EXPECT_FALSE(count > 1 && block.transactions.back().is_coinbase());
  }
}

TEST_F(TransactionVectors, RealBlocksGiveTheirSaplingRoots) {
  // Appends the commitments of a block in the order they stand in it, then compares with the
  // header, which holds the root after that block. The blocks must therefore be scanned in order
  // and without gaps. A transaction without a Sapling part counts as an empty bundle.
  const auto scan = [](WitnessedTree<Sapling>& notes, int height) {
    const Bytes raw = raw_block(height);
    for (const Transaction& tx : must(parse_block(raw, BRANCHES)).transactions)
      for (const SaplingOutput& output : tx.sapling.value_or(SaplingBundle{}).outputs)
        must(notes.append(output.commitment));
    EXPECT_EQ(notes.tree().root(), at_offset(raw, 68)) << height;
  };
  // An empty tree is the right start for these heights: no earlier block in the chain has Sapling
  // outputs.
  WitnessedTree<Sapling> from_start;
  for (const int height : {419200, 419201, 419202}) scan(from_start, height);
  EXPECT_EQ(from_start.tree().size(), 7);

  // Continues from a stored tree instead of the earlier blocks. The next block must lead to the
  // same root, which shows that the parsed state is complete.
  WitnessedTree from_node(must(CommitmentTree<Sapling>::parse(hex_file("blocks/sapling-tree-419201.hex"))));
  scan(from_node, 419202);
}

TEST_F(TransactionVectors, NoPrefixOfARealBlockReads) {
  for (const int height : {396, 347501, 419202, 1687107}) {
    const Bytes raw = raw_block(height);
    // Steps of seven keep the number of parses down while still cutting inside fields of every
    // width. A cut in the block's own framing gives the first message, and one inside a
    // transaction gives the second.
    for (std::size_t size = 0; size < raw.size(); size += 7)
      ASSERT_THAT(parse_block(ByteView(raw).first(size), BRANCHES),
                  FailsWith(testing::AnyOf("short block", std::string("tx parse: ") + CUT_OFF)));
  }
}

TEST(Transaction, RefusesHostileBytes) {
  // Twenty bytes: version, version group, branch id, lock time and expiry height, all
  // little-endian. The cases go on from the count of inputs.
  const std::string v5 = "05000080 0a27a726 b4d0d6c2 00000000 00000000";
  // The counts of fe 00000002 read as 33,554,432, which passes the size limit, so the missing
  // bytes must be what fails. fd 0100 spells 1 in three bytes where one would do. The output value
  // is 2,100,000,000,000,001, one above the maximum. Five zero counts complete an empty
  // transaction, so the sixth zero is left over.
  const std::pair<std::string, const char*> cases[] = {
      {"00000000", "Unknown transaction format"},
      {"07000080 0a27a726", "Unknown transaction format"},
      {"04000080 0a27a726", "Unknown transaction format"},
      {"05000080 0a27a726 01020300", "invalid consensus branch id 0x00030201"},
      {v5 + "ff 0000000000000010", "CompactSize too large"},
      {v5 + "fd 0100", "non-canonical CompactSize"},
      {v5 + "00 00 00 00 fe 00000002", CUT_OFF},
      {v5 + "00 01 0000000000000000 fe 00000002", CUT_OFF},
      {v5 + "00 01 0140075af0750700 00", "value out of range"},
      {v5 + "00 00 00 00 00 00", "trailing bytes in transaction"}};
  for (const auto& [text, message] : cases)
    EXPECT_THAT(parse_transaction(hex(text), BRANCHES), FailsWith(message)) << text;
}

TEST(Transaction, RefusesShieldedFieldsOutOfRange) {
  // One past the limit; the cases use it with either sign, as a balance may be negative.
  constexpr auto TOO_MUCH = static_cast<std::int64_t>(MAX_MONEY) + 1;
  // Bytes of 0x41 are just above Orchard's field, whose modulus starts with 0x40, but would be
  // fine in Sapling's larger one. This shows that each pool checks its own field. serialize writes
  // the spoiled values unchecked, so the refusal comes from the parser.
  const std::pair<void (*)(Transaction&), const char*> cases[] = {
      {[](Transaction& tx) { tx.sapling->value_balance = -TOO_MUCH; }, "valueBalance out of range"},
      {[](Transaction& tx) { tx.orchard->value_balance = TOO_MUCH; }, "valueBalance out of range"},
      {[](Transaction& tx) { tx.sapling->outputs[0].commitment.fill(0xFF); }, "note commitment not in field"},
      {[](Transaction& tx) { tx.orchard->actions[0].commitment.fill(0x41); }, "note commitment not in field"},
      {[](Transaction& tx) { tx.orchard->flags = 0b111; }, "invalid Orchard flags"}};
  for (const auto& [spoil, message] : cases) {
    Transaction tx = with_every_part();
    spoil(tx);
    EXPECT_THAT(parse_transaction(serialize(tx), BRANCHES), FailsWith(message));
  }
}

TEST(Transaction, AnIdLeftForLaterIsTheOneReadNow) {
  const Transaction tx = with_every_part();
  const Bytes raw = serialize(tx);
  ByteReader reader(raw);
  const Transaction left = must(read_transaction(reader, BRANCHES, TxIds::WhenAsked));
  EXPECT_TRUE(left.id_left);
  const Transaction now = must(parse_transaction(raw, BRANCHES));
  EXPECT_FALSE(now.id_left);
  EXPECT_EQ(id_of(left), now.id);
  // compute_txid works here from the transaction that was never encoded, so the three ways to an
  // id agree.
  EXPECT_EQ(id_of(now), compute_txid(tx));
}

TEST(Transaction, Version6HashesItsSecondBundleButNoAnchor) {
  // Puts version 6 bytes together from two version 5 encodings: a new version and group in place
  // of the first 8 bytes, the rest of tx, and then the Orchard section of the other transaction as
  // the second bundle.
  const auto as_v6 = [](const Transaction& tx, const OrchardBundle& second, TxIds ids = TxIds::Computed) {
    constexpr std::size_t BEFORE_ORCHARD = 24;  // The header and four empty lists.
    const Bytes first = serialize(tx);
    const Bytes rest = serialize({.orchard = second});
    ByteWriter writer;
    writer.write(hex("06000080 98b684d8"), ByteView(first).subspan(8),
                 ByteView(rest).subspan(BEFORE_ORCHARD));
    ByteReader reader(writer.bytes());
    return must(read_transaction(reader, BRANCHES, ids));
  };
  Transaction tx = with_every_part();
  // Two actions against one in the first bundle, so the count below tells which was kept. The
  // third flag bit is accepted here, while version 5 refuses it.
  OrchardBundle second{.actions = {{}, {}}, .flags = 0b111};
  const Transaction original = as_v6(tx, second);
  EXPECT_EQ(original.orchard->actions.size(), 1);
  // No vector is published for this version. The id was worked out by a separate program from the format's
  // description.
  EXPECT_EQ(original.id.fmt(), "e7281a2003353aca1c9814cbdc22cbdc886cb018508ee16041d83c9d466814a3");
  // Its second bundle is not kept, so its id is never left for later.
  const Transaction asked = as_v6(tx, second, TxIds::WhenAsked);
  EXPECT_FALSE(asked.id_left);
  EXPECT_EQ(asked.id, original.id);

  // All three anchors change at once and the id must stay. The nullifier afterwards shows that the
  // second bundle does count.
  tx.sapling->spends[0].anchor[0] = tx.orchard->anchor[0] = second.anchor[0] = 1;
  EXPECT_EQ(as_v6(tx, second).id, original.id);
  second.actions[1].nullifier[0] = 1;
  EXPECT_NE(as_v6(tx, second).id, original.id);
}

TEST(Block, FramingIsLenientAboutFormAndStrictAboutLength) {
  // The fixed header is 100 + 4 + 36 = 140 bytes with the time at offset 100. The text continues
  // with the length of the solution, the solution and the count of transactions.
  const auto block_ending_in = [](const std::string& text) {
    return parse_block(ByteWriter().write(Bytes(100), std::uint32_t{77}, Bytes(36), hex(text)).bytes(),
                       BRANCHES);
  };
  // Both sizes are longer than they need be: fd0100 is 1 and fe00000000 is 0. Blocks accept this,
  // while transactions refuse it.
  EXPECT_EQ(must(block_ending_in("fd0100 aa fe00000000")).time, 77);
  // In turn: no solution length, a solution one byte short, a length far beyond the input, no
  // count, and a count cut in half.
  for (const char* text : {"", "02 aa", "ff ffffffffffffffff", "00", "00 fd00"})
    EXPECT_THAT(block_ending_in(text), FailsWith("short block")) << text;
  EXPECT_THAT(block_ending_in("00 00 00"), FailsWith("trailing bytes in block"));
  // A huge count is not refused for its size. Reading fails at the first transaction, which is not
  // there.
  EXPECT_THAT(block_ending_in("00 ff0000000000000010"), FailsWith(std::string("tx parse: ") + CUT_OFF));

  std::string swelling = "00 feffffffff";
  // The smallest transactions there are: 4 bytes of version, two empty lists and 4 of lock time,
  // 10 bytes each. They really are present, so the limit has to be applied while reading, not left
  // to the input running out.
  for (int i = 0; i < 200'001; ++i) swelling += "01000000 00 00 00000000";
  EXPECT_THAT(block_ending_in(swelling), FailsWith("tx parse: too many transactions"));
}

TEST(CompactSize, ChangesWidthAtItsBounds) {
  // The values lie on both sides of each change of width: 1, 3, 5 and 9 bytes with the prefix, and
  // the number itself is little-endian.
  const std::pair<std::uint64_t, const char*> cases[] = {{0xFC, "fc"},
                                                         {0xFD, "fdfd00"},
                                                         {0xFFFF, "fdffff"},
                                                         {0x10000, "fe00000100"},
                                                         {0x100000000, "ff0000000001000000"}};
  for (const auto& [value, text] : cases) {
    const Bytes bytes = ByteWriter().compact_size(value).finish();
    EXPECT_EQ(to_hex(bytes), text);
    EXPECT_EQ(must(ByteReader(bytes).lenient_compact_size()), value);
  }
}

TEST(TxId, IsShownLastByteFirst) {
  // The first byte is 0xAB and the other 31 are zero, so 62 zeros come before it when shown.
  // Parsing turns the order back and takes capitals too, but not a text of the wrong length.
  const TxId id{{0xAB}};
  const std::string zeros(62, '0');
  EXPECT_EQ(testing::PrintToString(id), "TxId(\"" + zeros + "ab\")");
  EXPECT_EQ(TxId::parse(zeros + "AB"), id);
  EXPECT_EQ(TxId::parse(zeros), std::nullopt);
}

TEST(Script, OnlyTheTwoStandardFormsHaveAnAddress) {
  using enum TransparentAddress::Kind;
  // Twenty bytes, the first of them 1, which is the {1} of the expected addresses.
  const std::string hash = "01" + std::string(38, '0');
  EXPECT_EQ(TransparentAddress::from_script(hex("76a914" + hash + "88ac")),
            (TransparentAddress{PublicKeyHash, {1}}));
  EXPECT_EQ(TransparentAddress::from_script(hex("a914" + hash + "87")),
            (TransparentAddress{ScriptHash, {1}}));
  // Each is a near miss: nothing at all, the last opcode missing, one byte too many, and 87
  // (equal) where the key form needs 88 (equal-verify).
  for (const std::string& text :
       {std::string(), "a914" + hash, "a914" + hash + "8700", "76a914" + hash + "87ac"})
    EXPECT_EQ(TransparentAddress::from_script(hex(text)), std::nullopt) << text;
}

}  // namespace
}  // namespace zcash
