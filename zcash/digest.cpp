/*
 * Computes transaction ids and signature digests as a tree of tagged 32-byte BLAKE2b hashes. The
 * leaves gather like fields from the inputs, outputs, spends or actions, the next level joins them
 * into one digest for each part, and the root joins those with the header. Both public functions
 * use the same root code, so a change to a leaf affects ids and signatures alike.
 */
#include "zcash/digest.h"

#include "platform/crypto/hash.h"

namespace zcash {
namespace {

/// The personalisations of an Orchard-shaped bundle, and whether its anchor counts.
struct BundleTags {
  std::string_view bundle, compact, memos, rest;
  bool with_anchor = false;
};

constexpr BundleTags ORCHARD_V5{"ZTxIdOrchardHash", "ZTxIdOrcActCHash", "ZTxIdOrcActMHash",
                                "ZTxIdOrcActNHash", true};
// Version 6 changes only the top tag and leaves `with_anchor` false, so the anchor drops out of
// the digest while the three leaf hashes stay as in version 5.
constexpr BundleTags ORCHARD_V6{"ZTxIdOrchardH_v6", ORCHARD_V5.compact, ORCHARD_V5.memos, ORCHARD_V5.rest};
constexpr BundleTags SECOND_BUNDLE{"ZTxIdIronwd_H_v6", "ZTxIdIrnActCH_v6", "ZTxIdIrnActMH_v6",
                                   "ZTxIdIrnActNH_v6"};
constexpr std::string_view TRANSPARENT = "ZTxIdTranspaHash";
constexpr std::string_view THIS_INPUT = "Zcash___TxInHash";

// A ciphertext is hashed in three pieces: what a light client needs, the memo, and the authentication tag.
constexpr std::size_t COMPACT_SIZE = 52;
// The three views split one ciphertext without gap or overlap: bytes 0 to 51, then the memo from
// byte 52, then what remains. They point into the note, which must outlive them.
ByteView compact_of(const EncryptedNote& note) { return ByteView(note.enc_ciphertext).first(COMPACT_SIZE); }
ByteView memo_of(const EncryptedNote& note) {
  return ByteView(note.enc_ciphertext).subspan(COMPACT_SIZE, MEMO_SIZE);
}
ByteView tag_of(const EncryptedNote& note) {
  return ByteView(note.enc_ciphertext).subspan(COMPACT_SIZE + MEMO_SIZE);
}

// The tag is BLAKE2b's personalisation, a field of 16 bytes, so equal content under different tags
// gives different digests. A new tag has to fill the same length.
platform::Blake2b hasher(std::string_view tag) {
  return platform::Blake2b(sizeof(Bytes32), platform::bytes_of(tag));
}

Bytes32 hash(std::string_view tag, const ByteWriter& content) {
  return hasher(tag).update(content.bytes()).finish<32>();
}

// Without fields this hashes empty content under the tag, which is how an absent part gets its
// digest.
template <class... Fields>
Bytes32 hash_of(std::string_view tag, const Fields&... fields) {
  ByteWriter content;
  return hash(tag, content.write(fields...));
}

// Items are written one after another with no count or separator, so their order matters and each
// item has to mark its own extent.
template <class Items, class WriteItem>
Bytes32 hash_each(std::string_view tag, const Items& items, WriteItem write_item) {
  ByteWriter content;
  for (const auto& item : items) write_item(content, item);
  return hash(tag, content);
}

struct TransparentDigests {
  // Input scripts are left out, so adding signatures to transparent inputs changes neither the id
  // nor the digests that were signed.
  explicit TransparentDigests(const Transaction& tx)
      : prevouts(hash_each(
            "ZTxIdPrevoutHash", tx.inputs,
            [](ByteWriter& to, const TxIn& in) { to.write(in.prevout.txid.bytes, in.prevout.index); })),
        sequences(hash_each("ZTxIdSequencHash", tx.inputs,
                            [](ByteWriter& to, const TxIn& in) { to.write(in.sequence); })),
        outputs(hash_each("ZTxIdOutputsHash", tx.outputs, write_output)) {}

  Bytes32 prevouts, sequences, outputs;
};

Bytes32 transparent_digest(const Transaction& tx) {
  // Only when both lists are empty is the part hashed without content. With no inputs and two
  // outputs, all three leaves are still included, two of them over nothing.
  if (tx.inputs.empty() && tx.outputs.empty()) return hash_of(TRANSPARENT);
  const TransparentDigests parts(tx);
  return hash_of(TRANSPARENT, parts.prevouts, parts.sequences, parts.outputs);
}

Bytes32 spends_digest(std::span<const SaplingSpend> spends, TxFormat format) {
  constexpr std::string_view TAG = "ZTxIdSSpendsHash";
  if (spends.empty()) return hash_of(TAG);
  const bool v5 = format == TxFormat::V5;
  ByteWriter compact;
  ByteWriter rest;
  for (const SaplingSpend& spend : spends) {
    compact.write(spend.nullifier);
    // Outside version 5 the empty view adds no bytes, so `rk` directly follows `cv`. The leaf's
    // tag changes along with this layout.
    rest.write(spend.cv, v5 ? ByteView(spend.anchor) : ByteView(), spend.rk);
  }
  return hash_of(TAG, hash("ZTxIdSSpendCHash", compact),
                 hash(v5 ? "ZTxIdSSpendNHash" : "ZTxIdSSpendNH_v6", rest));
}

Bytes32 outputs_digest(std::span<const SaplingOutput> outputs) {
  constexpr std::string_view TAG = "ZTxIdSOutputHash";
  if (outputs.empty()) return hash_of(TAG);
  // Hashed as they are read: the memos alone are half a kilobyte an output.
  platform::Blake2b compact = hasher("ZTxIdSOutC__Hash");
  platform::Blake2b memos = hasher("ZTxIdSOutM__Hash");
  platform::Blake2b rest = hasher("ZTxIdSOutN__Hash");
  // One pass feeds all three hashers, so no copy of the ciphertexts is gathered first.
  for (const SaplingOutput& output : outputs) {
    compact.update(output.commitment).update(output.ephemeral_key).update(compact_of(output));
    memos.update(memo_of(output));
    rest.update(output.cv).update(tag_of(output)).update(output.out_ciphertext);
  }
  return hash_of(TAG, compact.finish<32>(), memos.finish<32>(), rest.finish<32>());
}

Bytes32 sapling_digest(const std::optional<SaplingBundle>& bundle, TxFormat format) {
  constexpr std::string_view TAG = "ZTxIdSaplingHash";
  // An absent bundle hashes to the bare tag, unlike a present one with empty lists, which still
  // adds two child digests and its balance.
  if (!bundle) return hash_of(TAG);
  return hash_of(TAG, spends_digest(bundle->spends, format), outputs_digest(bundle->outputs),
                 bundle->value_balance);
}

Bytes32 orchard_digest(const std::optional<OrchardBundle>& bundle, const BundleTags& tags) {
  if (!bundle) return hash_of(tags.bundle);
  platform::Blake2b compact = hasher(tags.compact);
  platform::Blake2b memos = hasher(tags.memos);
  platform::Blake2b rest = hasher(tags.rest);
  for (const OrchardAction& action : bundle->actions) {
    compact.update(action.nullifier)
        .update(action.commitment)
        .update(action.ephemeral_key)
        .update(compact_of(action));
    memos.update(memo_of(action));
    rest.update(action.cv).update(action.rk).update(tag_of(action)).update(action.out_ciphertext);
  }
  // The anchor comes last, and the empty view leaves it out for tags that do not count it.
  return hash_of(tags.bundle, compact.finish<32>(), memos.finish<32>(), rest.finish<32>(), bundle->flags,
                 bundle->value_balance, tags.with_anchor ? ByteView(bundle->anchor) : ByteView());
}

/// The top of the tree. The id and the signature digests differ only in its transparent child.
class RootDigest {
 public:
  RootDigest(const Transaction& tx, const std::optional<OrchardBundle>& second_bundle) {
    // Twelve letters and the four bytes of the branch id make up the 16-byte tag, so the same
    // transaction hashes differently under another branch.
    tag_.write(platform::bytes_of("ZcashTxHash_"), tx.branch_id);
    ByteWriter header;
    write_header(header, tx);
    header_ = hash("ZTxIdHeadersHash", header);

    const bool v6 = tx.format == TxFormat::V6;
    shielded_.write(sapling_digest(tx.sapling, tx.format),
                    orchard_digest(tx.orchard, v6 ? ORCHARD_V6 : ORCHARD_V5));
    // Only version 6 has this third shielded child; for version 5 `second_bundle` is ignored.
    if (v6) shielded_.write(orchard_digest(second_bundle, SECOND_BUNDLE));
  }

  // Changes nothing in the object, so one root can serve many transparent digests without hashing
  // the header and shielded parts again.
  Bytes32 with(const Bytes32& transparent) const {
    return hash_of(platform::text_of(tag_.bytes()), header_, transparent, shielded_.bytes());
  }

 private:
  ByteWriter tag_;
  Bytes32 header_;
  ByteWriter shielded_;
};

Bytes32 input_digest(const TxIn& input, const TxOut& spent) {
  ByteWriter content;
  write_output(content.write(input.prevout.txid.bytes, input.prevout.index), spent);
  return hash(THIS_INPUT, content.write(input.sequence));
}

}  // namespace

TxId compute_txid(const Transaction& tx, const std::optional<OrchardBundle>& second_bundle) {
  invariant(tx.format >= TxFormat::V5, "the id of an older transaction is the hash of its bytes");
  return {RootDigest(tx, second_bundle).with(transparent_digest(tx))};
}

SignatureDigests signature_digests(const Transaction& tx, std::span<const TxOut> spent) {
  invariant(tx.format == TxFormat::V5, "only version 5 transactions are signed");
  // There is no transparent input to sign for here, so the shielded digest equals the id. `inputs`
  // stays empty, even for a coinbase, which does have an input.
  if (tx.inputs.empty() || tx.is_coinbase()) return {.shielded = compute_txid(tx).bytes};
  invariant(spent.size() == tx.inputs.size(), "each input needs the output that it spends");

  // Built once outside the loop; otherwise each input would hash the whole transaction again.
  const RootDigest root(tx, std::nullopt);
  const TransparentDigests parts(tx);
  const Bytes32 amounts =
      hash_each("ZTxTrAmountsHash", spent, [](ByteWriter& to, const TxOut& out) { to.write(out.value); });
  // Each script is preceded by its length, so bytes cannot shift from one script to the next
  // unnoticed. The amounts need no length, being of fixed width.
  const Bytes32 scripts =
      hash_each("ZTxTrScriptsHash", spent, [](ByteWriter& to, const TxOut& out) { to.blob(out.script); });
  // Every digest covers the amounts and scripts of all spent outputs, so a signature made with a
  // wrong amount for any input does not fit the real transaction.
  const auto digest_for = [&](const Bytes32& this_input) {
    return root.with(hash_of(TRANSPARENT, SIGHASH_ALL, parts.prevouts, amounts, scripts, parts.sequences,
                             parts.outputs, this_input));
  };

  // Shielded signatures belong to no transparent input, so the last field is the hash of nothing.
  // Two inputs thus give three digests that differ only in that field.
  SignatureDigests digests{.shielded = digest_for(hash_of(THIS_INPUT))};
  // Pushed in input order, so digest i belongs to input i, as the builder expects when it signs.
  for (std::size_t i = 0; i < spent.size(); ++i)
    digests.inputs.push_back(digest_for(input_digest(tx.inputs[i], spent[i])));
  return digests;
}

}  // namespace zcash
