// What the block scan has found and how far it has come, as the wallet file stores it.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/shared.h"
#include "wallet/storage/notes.h"

namespace brimlet::sapling {

/// The summary of a transaction that concerns the wallet.
struct TxInfo {
  using Input = std::pair<std::string, std::uint32_t>;                  ///< Spent txid and output index.
  using Output = std::pair<std::uint64_t, std::optional<std::string>>;  ///< Zats and address, if it has one.
  using Sent = std::pair<std::string, std::uint64_t>;                   ///< Address and zats.

  std::string txid;
  std::optional<std::uint32_t> height;  ///< None until it is mined.
  std::optional<std::int64_t> time;     ///< Of its block, in Unix seconds.
  bool coinbase = false;
  std::vector<Input> inputs;
  std::vector<Output> outputs;
  std::uint32_t sapling_spends = 0;
  std::int64_t sapling_value_balance = 0;
  std::vector<Sent> sent_to;  ///< The shielded payments that the wallet made to others.
  std::uint32_t orchard_actions = 0;
  std::int64_t orchard_value_balance = 0;

  bool operator==(const TxInfo&) const = default;
};

/// By transaction id.
using TxInfos = std::map<std::string, TxInfo>;

/// A checkpoint: the trees and the wallet's notes as they stood after one block.
struct ScanPoint {
  std::uint32_t height = 0;
  std::string block_hash;
  std::string tree;
  std::vector<NoteRec> notes;
  std::string orchard_tree;  ///< Empty in a file from before the wallet knew Orchard.
  std::vector<orchard_pool::OrchardNoteRec> orchard_notes;

  bool operator==(const ScanPoint&) const = default;
};

struct SaplingState {
  std::uint32_t birthday = 1;                            ///< The first height that the scan covers.
  platform::Uint128 next_diversifier = 0;                ///< The lowest index not yet handed out.
  std::optional<platform::Uint128> current_diversifier;  ///< The index handed out last.
  /// Each point holds every note, so the copies of the state that a sync pass and a save take share them.
  platform::Shared<ScanPoint> tip;
  /// Checkpoints to fall back to after a fork, the oldest first. None is empty.
  std::deque<platform::Shared<ScanPoint>> history;
  TxInfos txs;
  std::map<std::uint32_t, std::string> note_blocks;  ///< The hash of each block that brought a new note.

  /// Forgets all that was scanned, so that the scan begins at `height`, or at 1 for 0. The diversifiers stay.
  void restart_at(std::uint32_t height);

  /// The roots of the tip's trees, which spends are proved against.
  Result<Bytes32> anchor() const;
  Result<Bytes32> orchard_anchor() const;

  bool operator==(const SaplingState&) const = default;
};

}  // namespace brimlet::sapling
