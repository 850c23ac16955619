// The notes that a wallet owns, as it stores them: every byte string is a hex text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "wallet/error.h"

namespace brimlet::sapling {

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

  bool operator==(const NoteRec&) const = default;
};

}  // namespace brimlet::sapling

namespace brimlet::orchard_pool {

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

  bool operator==(const OrchardNoteRec&) const = default;
};

}  // namespace brimlet::orchard_pool
