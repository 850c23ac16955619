// The test node's blocks, with the indexes over them and the mempool. It takes whatever it is given; judging
// is for judge.h.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "tests/node/test_node.h"
#include "zcash/witnessed_tree.h"

namespace test::node {

using platform::Bytes;
using platform::Bytes32;
using platform::ByteView;

/// The node's own view of the upgrades. It shares no code with the wallet's, which it is there to check.
struct Schedule {
  explicit Schedule(const NodeOptions& options);

  bool nu1_at(std::uint32_t height) const { return nu1 && height >= *nu1; }
  bool nu2_at(std::uint32_t height) const { return nu2 && height >= *nu2; }
  std::uint32_t branch_at(std::uint32_t height) const;

  std::optional<std::uint32_t> nu1;
  std::optional<std::uint32_t> nu2;
};

constexpr std::uint32_t FIRST_BRANCH = 0x01544C42;
constexpr std::uint32_t NU1_BRANCH = 0x02544C42;
constexpr std::uint32_t NU2_BRANCH = 0x03544C42;
inline constexpr std::array COIN_BRANCHES{FIRST_BRANCH, NU1_BRANCH, NU2_BRANCH};

struct Coin {
  zcash::TxOut output;
  std::uint32_t height = 0;
  bool coinbase = false;
  std::optional<std::uint32_t> spent_at;
};

struct Entry {
  zcash::Transaction tx;
  /// Nothing for a transaction that was injected, and so is never judged.
  std::optional<std::uint64_t> fee;
};

/// One pool's tree and nullifiers through the heights.
template <class Pool>
class PoolHistory {
 public:
  void add(const zcash::Transaction& tx, std::uint32_t height);
  void rewind_to(std::uint32_t height);

  const zcash::CommitmentTree<Pool>& tree_at(std::uint32_t height) const;
  /// Whether the tree had this root at the end of some block.
  bool is_anchor(const Bytes32& root) const;
  bool is_spent(const Bytes32& nullifier) const { return nullifiers_.contains(nullifier); }

 private:
  struct Snapshot {
    zcash::CommitmentTree<Pool> tree;
    mutable std::optional<Bytes32> root;  ///< Hashed when first needed; most never are.
  };

  zcash::WitnessedTree<Pool> growing_;
  std::map<std::uint32_t, Snapshot> snapshots_{{0, {}}};  ///< At the heights where the tree changed.
  std::map<Bytes32, std::uint32_t> nullifiers_;
};

class Chain {
 public:
  struct Block {
    Bytes32 hash;
    std::uint32_t time;
    Bytes raw;
  };

  struct Located {
    Bytes raw;
    std::optional<std::uint32_t> height;  ///< Nothing in the mempool.
  };

  explicit Chain(const NodeOptions& options);

  /// Adds a block whose coinbase pays `miner_script`.
  void extend(const std::vector<Entry>& entries, ByteView miner_script = {});
  /// Takes off the blocks above `height` and returns their transactions but for the coinbases.
  std::vector<Entry> rewind_to(std::uint32_t height);

  std::uint32_t height() const { return static_cast<std::uint32_t>(blocks_.size() - 1); }
  const Block& block(std::uint32_t height) const { return blocks_.at(height); }
  std::optional<Located> find(const zcash::TxId& id) const;

  /// Null unless the output is mined and unspent.
  const Coin* unspent(const zcash::OutPoint& outpoint) const;
  /// The unspent outputs to any of the scripts, oldest first.
  std::vector<zcash::OutPoint> coins_of(const std::set<Bytes>& scripts) const;
  /// The transactions from height `first` to `last` that pay or spend from any of the scripts, oldest first.
  std::vector<zcash::TxId> history_of(const std::set<Bytes>& scripts, std::uint32_t first,
                                      std::uint32_t last) const;

  template <class Pool>
  const PoolHistory<Pool>& pool() const {
    return std::get<PoolHistory<Pool>>(pools_);
  }

  const brimlet::Network network;
  const Schedule schedule;
  std::vector<Entry> mempool;
  std::uint32_t peers = 8;

 private:
  struct Place {
    std::uint32_t height;
    std::size_t offset;
    std::size_t size;
    std::optional<std::uint64_t> fee;
  };

  struct AddressUse {
    Bytes script;
    zcash::TxId txid;
    std::uint32_t height;
  };

  void index(const zcash::Transaction& tx, const Place& place);

  std::vector<Block> blocks_;
  std::map<zcash::TxId, Place> places_;
  std::map<zcash::OutPoint, Coin> coins_;
  std::vector<AddressUse> address_uses_;  ///< In the chain's order.
  std::tuple<PoolHistory<zcash::Sapling>, PoolHistory<zcash::Orchard>> pools_;
};

}  // namespace test::node
