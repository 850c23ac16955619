/*
 * Turns the bytes of a transaction into a `Transaction`, and a version 5 one back into bytes.
 * `read_transaction` settles the layout from the header, then hands the rest to `read_before_v5`
 * or `read_from_v5`, which fill the same struct in wire order. A failed read or range check ends
 * the parse through `TRY`, and no partial transaction is returned. The id comes from the raw bytes
 * before version 5 and from the parsed fields after, so there it can be put off until `id_of`
 * asks. The writers repeat the order of the readers and must change with them.
 */
#include "zcash/transaction.h"

#include <fmt/core.h>

#include "platform/crypto/hash.h"
#include "zcash/digest.h"
#include "zcash/pools/pools.h"

namespace zcash {
namespace {

constexpr std::uint32_t OVERWINTERED = 0x80000000;

// Sprout has no group on the wire. Its 0 is not compared with input, as `read_format` tries only
// the other four.
constexpr std::uint32_t version_group_of(TxFormat format) {
  switch (format) {
    case TxFormat::Sprout: return 0;
    case TxFormat::Overwinter: return 0x03C48270;
    case TxFormat::Sapling: return 0x892F2085;
    case TxFormat::V5: return 0x26A7270A;
    case TxFormat::V6: return 0xD884B698;
  }
  return 0;
}

// Version 5 gives 0x80000005: the top bit marks the layouts that carry a version group.
constexpr std::uint32_t header_of(TxFormat format) {
  return OVERWINTERED | static_cast<std::uint32_t>(format);
}

// Sizes on the wire. The shielded structs are byte arrays alone, so theirs is their sizeof.
constexpr std::size_t MIN_INPUT_SIZE = 41;
// A value of 8 bytes and the one-byte length of an empty script.
constexpr std::size_t MIN_OUTPUT_SIZE = 9;
// The anchor is stored once for all spends, so a spend takes 384 - 32 = 352 bytes. Its proof and
// signature are included, though they come later in the bytes.
constexpr std::size_t V5_SPEND_SIZE = sizeof(SaplingSpend) - sizeof(SaplingSpend::anchor);
constexpr std::size_t JOINSPLIT_SIZE = 1802;
constexpr std::size_t V4_JOINSPLIT_SIZE = 1698;
constexpr std::size_t JOINSPLIT_KEY_AND_SIGNATURE_SIZE = 96;
// Padding or a changed field would make `sizeof` wrong as a wire size; the build stops here
// instead.
static_assert(sizeof(SaplingSpend) == 384 && sizeof(SaplingOutput) == 948 && sizeof(OrchardAction) == 884);

constexpr std::uint8_t V6_ORCHARD_FLAGS = 0b111;

// `min_item_size` is the fewest bytes that one item can take, and goes to `reader.count` before
// the vector is sized. The first item that fails ends the whole list.
template <class Item, class ReadItem>
Result<std::vector<Item>> read_list(ByteReader& reader, std::size_t min_item_size, ReadItem read_item) {
  const std::size_t count = TRY(reader.count(min_item_size));
  std::vector<Item> items(count);
  for (Item& item : items) TRY(read_item(reader, item));
  return items;
}

Result<void> read_blob(ByteReader& reader, Bytes& target) {
  const ByteView bytes = TRY(reader.blob());
  target.assign(bytes.begin(), bytes.end());
  return {};
}

Result<void> read_input(ByteReader& reader, TxIn& input) {
  TRY(reader.read_into(input.prevout.txid.bytes, input.prevout.index));
  TRY(read_blob(reader, input.script));
  return reader.read_into(input.sequence);
}

Result<void> read_output(ByteReader& reader, TxOut& output) {
  TRY(reader.read_into(output.value));
  // The value is unsigned, so this one bound also refuses an amount written as a negative number.
  if (output.value > MAX_MONEY) return fail(Error{"value out of range"});
  return read_blob(reader, output.script);
}

Result<void> read_transparent(ByteReader& reader, Transaction& tx) {
  tx.inputs = TRY(read_list<TxIn>(reader, MIN_INPUT_SIZE, read_input));
  tx.outputs = TRY(read_list<TxOut>(reader, MIN_OUTPUT_SIZE, read_output));
  return {};
}

Result<std::int64_t> read_value_balance(ByteReader& reader) {
  constexpr auto LIMIT = static_cast<std::int64_t>(MAX_MONEY);
  const auto balance = TRY(reader.read<std::int64_t>());
  if (balance < -LIMIT || balance > LIMIT) return fail(Error{"valueBalance out of range"});
  return balance;
}

/// All of a note but its cv. The commitment is checked here so that a block which reads can also be appended
/// to the trees whole.
template <class Pool>
Result<void> read_note(ByteReader& reader, EncryptedNote& note) {
  TRY(reader.read_into(note.commitment, note.ephemeral_key, note.enc_ciphertext, note.out_ciphertext));
  if (!Pool::is_node(note.commitment)) return fail(Error{"note commitment not in field"});
  return {};
}

// Leaves anchor, proof and signature at zero; `read_sapling` fills them from further on in the
// bytes.
Result<void> read_v5_spend(ByteReader& reader, SaplingSpend& spend) {
  return reader.read_into(spend.cv, spend.nullifier, spend.rk);
}

Result<void> read_v4_spend(ByteReader& reader, SaplingSpend& spend) {
  return reader.read_into(spend.cv, spend.anchor, spend.nullifier, spend.rk, spend.proof, spend.signature);
}

Result<void> read_v5_output(ByteReader& reader, SaplingOutput& output) {
  TRY(reader.read_into(output.cv));
  return read_note<Sapling>(reader, output);
}

Result<void> read_v4_output(ByteReader& reader, SaplingOutput& output) {
  TRY(read_v5_output(reader, output));
  return reader.read_into(output.proof);
}

Result<void> read_action(ByteReader& reader, OrchardAction& action) {
  TRY(reader.read_into(action.cv, action.nullifier, action.rk));
  return read_note<Orchard>(reader, action);
}

Result<std::optional<SaplingBundle>> read_sapling(ByteReader& reader) {
  SaplingBundle bundle;
  bundle.spends = TRY(read_list<SaplingSpend>(reader, V5_SPEND_SIZE, read_v5_spend));
  bundle.outputs = TRY(read_list<SaplingOutput>(reader, sizeof(SaplingOutput), read_v5_output));
  // With both counts zero nothing more of the bundle is on the wire, and reading a balance would
  // eat into what follows.
  if (bundle.spends.empty() && bundle.outputs.empty()) return std::nullopt;

  bundle.value_balance = TRY(read_value_balance(reader));
  Bytes32 anchor{};
  if (!bundle.spends.empty()) TRY(reader.read_into(anchor));
  for (SaplingSpend& spend : bundle.spends) spend.anchor = anchor;
  // Proofs and signatures stand in groups after the lists, so each group needs a loop of its own:
  // two spends and one output give 2 * 192, then 2 * 64, then 192 bytes.
  for (SaplingSpend& spend : bundle.spends) TRY(reader.read_into(spend.proof));
  for (SaplingSpend& spend : bundle.spends) TRY(reader.read_into(spend.signature));
  for (SaplingOutput& output : bundle.outputs) TRY(reader.read_into(output.proof));
  TRY(reader.read_into(bundle.binding_signature));
  return bundle;
}

Result<std::optional<OrchardBundle>> read_orchard(ByteReader& reader, std::uint8_t known_flags) {
  OrchardBundle bundle;
  bundle.actions = TRY(read_list<OrchardAction>(reader, sizeof(OrchardAction), read_action));
  if (bundle.actions.empty()) return std::nullopt;

  TRY(reader.read_into(bundle.flags));
  // A flags byte of 0b100 fails against the 0b011 of version 5 and passes against the 0b111 of
  // version 6.
  if ((bundle.flags & ~known_flags) != 0) return fail(Error{"invalid Orchard flags"});
  bundle.value_balance = TRY(read_value_balance(reader));
  TRY(reader.read_into(bundle.anchor));
  TRY(read_blob(reader, bundle.proof));
  for (OrchardAction& action : bundle.actions) TRY(reader.read_into(action.signature));
  TRY(reader.read_into(bundle.binding_signature));
  return bundle;
}

// The key and signature follow once after all joinsplits, and are absent when there are none. Two
// joinsplits of version 4 take 2 * 1698 + 96 = 3492 bytes.
Result<void> skip_joinsplits(ByteReader& reader, std::size_t joinsplit_size) {
  const std::size_t count = TRY(reader.count(joinsplit_size));
  if (count > 0) TRY(reader.take(count * joinsplit_size + JOINSPLIT_KEY_AND_SIGNATURE_SIZE));
  return {};
}

// Unlike in `read_sapling`, the balance comes first and is there even without spends and outputs.
// The joinsplits lie ahead of the binding signature and must be skipped to reach it.
Result<std::optional<SaplingBundle>> read_v4_shielded(ByteReader& reader) {
  SaplingBundle bundle;
  bundle.value_balance = TRY(read_value_balance(reader));
  bundle.spends = TRY(read_list<SaplingSpend>(reader, sizeof(SaplingSpend), read_v4_spend));
  bundle.outputs = TRY(read_list<SaplingOutput>(reader, sizeof(SaplingOutput), read_v4_output));
  TRY(skip_joinsplits(reader, V4_JOINSPLIT_SIZE));
  if (bundle.spends.empty() && bundle.outputs.empty()) return std::nullopt;
  TRY(reader.read_into(bundle.binding_signature));
  return bundle;
}

Result<void> read_before_v5(ByteReader& reader, std::uint32_t header, Transaction& tx) {
  TRY(read_transparent(reader, tx));
  TRY(reader.read_into(tx.lock_time));
  if (tx.format != TxFormat::Sprout) TRY(reader.read_into(tx.expiry_height));
  if (tx.format == TxFormat::Sapling) {
    tx.sapling = TRY(read_v4_shielded(reader));
  } else if (header != 1) {
    // Overwinter comes here too, as its header is not 1. A version 1 transaction ends at its lock
    // time.
    TRY(skip_joinsplits(reader, JOINSPLIT_SIZE));
  }
  return {};
}

Result<void> read_from_v5(ByteReader& reader, BranchIds known_branches, TxIds ids, Transaction& tx) {
  TRY(reader.read_into(tx.branch_id));
  if (std::ranges::find(known_branches, tx.branch_id) == known_branches.end())
    return fail(Error{fmt::format("invalid consensus branch id 0x{:08x}", tx.branch_id)});
  TRY(reader.read_into(tx.lock_time, tx.expiry_height));
  TRY(read_transparent(reader, tx));
  tx.sapling = TRY(read_sapling(reader));

  const bool v6 = tx.format == TxFormat::V6;
  tx.orchard = TRY(read_orchard(reader, v6 ? V6_ORCHARD_FLAGS : OrchardBundle::SPENDS_AND_OUTPUTS));
  std::optional<OrchardBundle> second_bundle;
  if (v6) second_bundle = TRY(read_orchard(reader, V6_ORCHARD_FLAGS));
  // The second bundle is not kept, so the id of version 6 cannot wait.
  tx.id_left = ids == TxIds::WhenAsked && !v6;
  // The id is a digest of the parsed fields, so this has to come after all of them are set.
  if (!tx.id_left) tx.id = compute_txid(tx, second_bundle);
  return {};
}

Result<TxFormat> read_format(ByteReader& reader, std::uint32_t header) {
  // Header and group must both fit the same layout: the header of version 5 with the group of
  // Sapling is refused. Without the flag, any version but 0 is Sprout, even 4 or 5.
  if ((header & OVERWINTERED) != 0) {
    const auto group = TRY(reader.read<std::uint32_t>());
    for (const TxFormat format : {TxFormat::Overwinter, TxFormat::Sapling, TxFormat::V5, TxFormat::V6})
      if (header == header_of(format) && group == version_group_of(format)) return format;
  } else if (header != 0) {
    return TxFormat::Sprout;
  }
  return fail(Error{"Unknown transaction format"});
}

// `cv` is left to the caller, since an Orchard action has its nullifier and `rk` between `cv` and
// the commitment.
void write_note(ByteWriter& writer, const EncryptedNote& note) {
  writer.write(note.commitment, note.ephemeral_key, note.enc_ciphertext, note.out_ciphertext);
}

void write_sapling(ByteWriter& writer, const SaplingBundle& bundle) {
  writer.compact_size(bundle.spends.size());
  for (const SaplingSpend& spend : bundle.spends) writer.write(spend.cv, spend.nullifier, spend.rk);
  writer.compact_size(bundle.outputs.size());
  for (const SaplingOutput& output : bundle.outputs) write_note(writer.write(output.cv), output);
  if (bundle.spends.empty() && bundle.outputs.empty()) return;

  writer.write(bundle.value_balance);
  // The first anchor stands for all spends. They must share it, as a different one in a later
  // spend would not be written.
  if (!bundle.spends.empty()) writer.write(bundle.spends.front().anchor);
  for (const SaplingSpend& spend : bundle.spends) writer.write(spend.proof);
  for (const SaplingSpend& spend : bundle.spends) writer.write(spend.signature);
  for (const SaplingOutput& output : bundle.outputs) writer.write(output.proof);
  writer.write(bundle.binding_signature);
}

// An empty bundle is a single zero count, which `read_orchard` takes for no bundle.
void write_orchard(ByteWriter& writer, const OrchardBundle& bundle) {
  writer.compact_size(bundle.actions.size());
  if (bundle.actions.empty()) return;

  for (const OrchardAction& action : bundle.actions)
    write_note(writer.write(action.cv, action.nullifier, action.rk), action);
  writer.write(bundle.flags, bundle.value_balance, bundle.anchor).blob(bundle.proof);
  for (const OrchardAction& action : bundle.actions) writer.write(action.signature);
  writer.write(bundle.binding_signature);
}

}  // namespace

Result<Transaction> read_transaction(ByteReader& reader, BranchIds known_branches, TxIds ids) {
  // Kept before anything is read, because the id of the older layouts covers the bytes from the
  // header on.
  const ByteView start = reader.rest();
  const auto header = TRY(reader.read<std::uint32_t>());
  Transaction tx;
  tx.format = TRY(read_format(reader, header));
  // Relies on the enum values rising with the version.
  if (tx.format >= TxFormat::V5) {
    TRY(read_from_v5(reader, known_branches, ids, tx));
  } else {
    TRY(read_before_v5(reader, header, tx));
    // The hash covers the skipped joinsplits too. `tx` does not hold them, so this id cannot be
    // worked out later, and `ids` has no effect on these layouts.
    tx.id.bytes = platform::double_sha256(reader.read_since(start));
  }
  return tx;
}

Result<Transaction> parse_transaction(ByteView bytes, BranchIds known_branches) {
  ByteReader reader(bytes);
  Transaction tx = TRY(read_transaction(reader, known_branches));
  if (!reader.at_end()) return fail(Error{"trailing bytes in transaction"});
  return tx;
}

// The transaction alone is enough here, as a version 6 id is never left by the reader. The result
// is not stored, so each call for a left id computes it again.
TxId id_of(const Transaction& tx) { return tx.id_left ? compute_txid(tx) : tx.id; }

// The order is the one in which `read_transaction`, `read_format` and `read_from_v5` take these
// fields, 20 bytes in all.
void write_header(ByteWriter& writer, const Transaction& tx) {
  writer.write(header_of(tx.format), version_group_of(tx.format), tx.branch_id, tx.lock_time,
               tx.expiry_height);
}

void write_output(ByteWriter& writer, const TxOut& output) { writer.write(output.value).blob(output.script); }

Bytes serialize(const Transaction& tx) {
  // The older layouts order their fields differently, and the parts that the readers skip could
  // not be written back.
  invariant(tx.format == TxFormat::V5, "only version 5 transactions are written");
  ByteWriter writer;
  write_header(writer, tx);
  writer.compact_size(tx.inputs.size());
  for (const TxIn& input : tx.inputs)
    writer.write(input.prevout.txid.bytes, input.prevout.index).blob(input.script).write(input.sequence);
  writer.compact_size(tx.outputs.size());
  for (const TxOut& output : tx.outputs) write_output(writer, output);
  // A missing bundle becomes zero counts. A transaction with nothing in it takes 20 + 1 + 1 + 2 +
  // 1 = 25 bytes.
  write_sapling(writer, tx.sapling.value_or(SaplingBundle{}));
  write_orchard(writer, tx.orchard.value_or(OrchardBundle{}));
  return writer.finish();
}

}  // namespace zcash
