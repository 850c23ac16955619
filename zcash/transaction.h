// Transactions as their bytes lay them out. No curve point is decoded here.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "zcash/byte_io.h"
#include "zcash/txid.h"

namespace zcash {

/// The money supply in zats, and so the bound of every value and value balance.
constexpr std::uint64_t MAX_MONEY = 2'100'000'000'000'000;

/// The memo field inside the ciphertext of every shielded output.
constexpr std::size_t MEMO_SIZE = 512;

struct OutPoint {
  TxId txid;
  std::uint32_t index = 0;

  /// What the input of a coinbase names in place of an output.
  static constexpr OutPoint null() { return {.index = 0xFFFFFFFF}; }

  friend auto operator<=>(const OutPoint&, const OutPoint&) = default;
};

struct TxIn {
  OutPoint prevout;
  Bytes script;
  std::uint32_t sequence = 0xFFFFFFFF;
};

struct TxOut {
  std::uint64_t value = 0;
  Bytes script;

  friend bool operator==(const TxOut&, const TxOut&) = default;
};

using GrothProof = ByteArray<192>;
using RedDsaSignature = ByteArray<64>;

/// A new note as the chain shows it, alike in both pools.
struct EncryptedNote {
  Bytes32 cv{};
  Bytes32 commitment{};  ///< cmu or cmx: the leaf of the pool's tree.
  Bytes32 ephemeral_key{};
  ByteArray<580> enc_ciphertext{};
  ByteArray<80> out_ciphertext{};
};

struct SaplingSpend {
  Bytes32 cv{};
  Bytes32 anchor{};  ///< From version 5 on, the same in all spends of a transaction.
  Bytes32 nullifier{};
  Bytes32 rk{};
  GrothProof proof{};
  RedDsaSignature signature{};
};

struct SaplingOutput : EncryptedNote {
  GrothProof proof{};
};

/// Holds at least one spend or output.
struct SaplingBundle {
  std::vector<SaplingSpend> spends;
  std::vector<SaplingOutput> outputs;
  std::int64_t value_balance = 0;
  RedDsaSignature binding_signature{};
};

struct OrchardAction : EncryptedNote {
  Bytes32 nullifier{};
  Bytes32 rk{};
  RedDsaSignature signature{};
};

/// Holds at least one action.
struct OrchardBundle {
  static constexpr std::uint8_t SPENDS_AND_OUTPUTS = 0b11;

  std::vector<OrchardAction> actions;
  std::uint8_t flags = SPENDS_AND_OUTPUTS;
  std::int64_t value_balance = 0;
  Bytes32 anchor{};
  Bytes proof;
  RedDsaSignature binding_signature{};
};

/// The layouts, numbered as their versions. Sprout stands for every version without the overwintered flag.
enum class TxFormat : std::uint8_t { Sprout = 1, Overwinter = 3, Sapling = 4, V5 = 5, V6 = 6 };

/// Sprout's joinsplits and the second bundle of version 6 are read past: they count for the id alone.
struct Transaction {
  TxId id;  ///< Set by the readers, unless `id_left`; for a transaction made here see `compute_txid`.
  bool id_left = false;  ///< By a reader told `TxIds::WhenAsked`: see `id_of`.
  TxFormat format = TxFormat::V5;
  std::uint32_t branch_id = 0;  ///< 0 before version 5.
  std::uint32_t lock_time = 0;
  std::uint32_t expiry_height = 0;
  std::vector<TxIn> inputs;
  std::vector<TxOut> outputs;
  std::optional<SaplingBundle> sapling;
  std::optional<OrchardBundle> orchard;

  bool is_coinbase() const { return inputs.size() == 1 && inputs.front().prevout == OutPoint::null(); }
};

/// The consensus branch ids that a coin knows. A transaction that names another is refused.
using BranchIds = std::span<const std::uint32_t>;

/// Whether a reader computes the id of a version 5 transaction, which costs more than reading it. One that
/// needs the ids of few of the transactions that it reads leaves them to `id_of`.
enum class TxIds { Computed, WhenAsked };

/// Reads one transaction of version 1 to 6 and leaves the reader behind it.
Result<Transaction> read_transaction(ByteReader& reader, BranchIds known_branches,
                                     TxIds ids = TxIds::Computed);
/// Reads bytes that are one transaction and nothing more.
Result<Transaction> parse_transaction(ByteView bytes, BranchIds known_branches);

/// The id, also of a transaction whose reader left it.
TxId id_of(const Transaction& tx);

/// The bytes of a version 5 transaction.
Bytes serialize(const Transaction& tx);

/// The encodings that a transaction shares with its digests.
void write_header(ByteWriter& writer, const Transaction& tx);
void write_output(ByteWriter& writer, const TxOut& output);

}  // namespace zcash
