// The notes that a wallet owns and the trees they stand in, as it stores them: every byte string is a hex
// text. A text that cannot be turned back is CorruptWalletFile, which names the pool and the part.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/codec/hex.h"
#include "wallet/error.h"
#include "zcash/pools/pools.h"
#include "zcash/tree.h"

namespace brimlet::storage {

template <class Pool>
Result<zcash::CommitmentTree<Pool>> tree_from_hex(std::string_view text);

template <class Pool>
std::string tree_hex(const zcash::CommitmentTree<Pool>& tree) {
  return platform::to_hex(tree.serialize());
}

template <class Pool>
std::string witness_hex(const zcash::IncrementalWitness<Pool>& witness) {
  return platform::to_hex(witness.serialize());
}

}  // namespace brimlet::storage

namespace brimlet::sapling {

inline constexpr auto tree_from_hex = storage::tree_from_hex<zcash::Sapling>;
using storage::tree_hex;

struct NoteRec {
  std::string txid;
  std::uint32_t output_index = 0;
  std::uint32_t height = 0;
  std::uint64_t value = 0;
  bool internal = false;  ///< Found with the viewing key for change.
  std::string recipient;
  std::string rseed;      ///< A tag, 01 before ZIP 212 and 02 since, and 32 bytes.
  std::string nullifier;  ///< Empty when the wallet has only an incoming viewing key.
  std::string memo;
  std::string witness;  ///< Empty until the scan writes the first one.
  std::optional<std::string> spent_in;
  std::optional<std::uint32_t> spent_height;

  /// The record of a note just found: unspent, and without a witness yet.
  static NoteRec create(const std::string& txid, std::uint32_t output_index, std::uint32_t height,
                        const zcash::SaplingNote& note, bool internal,
                        const std::optional<Bytes32>& nullifier, const zcash::MemoBytes& memo);

  Result<zcash::SaplingNote> note() const;
  Result<zcash::IncrementalWitness<zcash::Sapling>> read_witness() const;

  bool operator==(const NoteRec&) const = default;
};

}  // namespace brimlet::sapling

namespace brimlet::orchard_pool {

inline constexpr auto tree_from_hex = storage::tree_from_hex<zcash::Orchard>;
using storage::tree_hex;
using storage::witness_hex;

/// The members that it shares with sapling::NoteRec mean the same.
struct OrchardNoteRec {
  std::string txid;
  std::uint32_t action_index = 0;
  std::uint32_t height = 0;
  std::uint64_t value = 0;
  bool internal = false;
  std::string recipient;
  std::string rho;
  std::string rseed;
  std::string nullifier;
  std::string memo;
  std::string witness;
  std::optional<std::string> spent_in;
  std::optional<std::uint32_t> spent_height;

  static OrchardNoteRec create(const std::string& txid, std::uint32_t action_index, std::uint32_t height,
                               const zcash::OrchardNote& note, bool internal,
                               const std::optional<Bytes32>& nullifier, const zcash::MemoBytes& memo);

  Result<zcash::OrchardNote> note() const;
  Result<zcash::IncrementalWitness<zcash::Orchard>> read_witness() const;

  bool operator==(const OrchardNoteRec&) const = default;
};

}  // namespace brimlet::orchard_pool
