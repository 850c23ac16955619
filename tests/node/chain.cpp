/*
 * Builds serialised blocks in memory and keeps indexes by transaction, coin, script and shielded
 * pool in step with them. Extending the chain writes a block and passes each transaction, with its
 * position in the raw bytes, through one indexing step that feeds every index. What that step
 * records carries a height, and rewinding relies on this to drop or undo whatever lies above the
 * new tip. Lookups read the indexes and cut transactions out of the stored blocks. The mempool is
 * only read here; adding to it and clearing it is left to the callers.
 */
#include "tests/node/chain.h"

#include "build_settings.h"
#include "platform/clock.h"
#include "platform/codec/hex.h"
#include "platform/crypto/hash.h"
#include "platform/crypto/random.h"
#include "tests/support/merkle_root.h"
#include "zcash/block.h"
#include "zcash/digest.h"

namespace test::node {
namespace {

using brimlet::Network;
using zcash::ByteWriter;

constexpr std::uint32_t TESTNET_NU1 = 16'529;
constexpr std::uint32_t TESTNET_NU2 = 52'063;
constexpr std::uint32_t BLOCK_VERSION = 4;
constexpr std::uint32_t EASIEST_TARGET = 0x200F0F0F;
constexpr std::size_t SOLUTION_SIZE = 36;

// Regtest has no default, so an upgrade stays off there unless the options give its height. Off
// Testnet and Regtest both upgrades hold from height 1, which leaves block 0 before them.
std::optional<std::uint32_t> activation(Network network, std::uint32_t on_testnet) {
  if (network == Network::Regtest) return std::nullopt;
  return network == Network::Testnet ? on_testnet : 1;
}

// The input script is the height as a push: the byte 4 is the length of the four bytes after it.
zcash::Transaction coinbase(std::uint32_t height, std::uint32_t branch_id, zcash::TxOut reward) {
  // The id covers no input script, so it is the lock time that tells the coinbases of two forks apart.
  zcash::Transaction tx{
      .branch_id = branch_id,
      .lock_time = platform::random_below(std::numeric_limits<std::uint32_t>::max()),
      .expiry_height = height,
      .inputs = {{zcash::OutPoint::null(), ByteWriter().write(std::uint8_t{4}, height).finish()}},
      .outputs = {std::move(reward)}};
  tx.id = zcash::compute_txid(tx);
  return tx;
}

}  // namespace

Schedule::Schedule(const NodeOptions& options)
    : nu1(options.nu1 ? options.nu1 : activation(options.network, TESTNET_NU1)),
      nu2(options.nu2 ? options.nu2 : activation(options.network, TESTNET_NU2)) {}

// The later upgrade is asked first, because the earlier one normally holds at the same heights: at
// 52,063 on Testnet both do, and the order alone picks NU2_BRANCH.
std::uint32_t Schedule::branch_at(std::uint32_t height) const {
  if (nu2_at(height)) return NU2_BRANCH;
  if (nu1_at(height)) return NU1_BRANCH;
  return height == 0 ? 0 : FIRST_BRANCH;
}

// Each transaction of a block overwrites the snapshot of its height, so the one that remains is
// the tree at the block's end, with its root not yet hashed. A nullifier seen twice keeps its
// first height.
template <class Pool>
void PoolHistory<Pool>::add(const zcash::Transaction& tx, std::uint32_t height) {
  const auto& bundle = Pool::bundle(tx);
  if (!bundle) return;
  for (const auto& spend : Pool::spends(*bundle)) nullifiers_.emplace(spend.nullifier, height);
  for (const auto& output : Pool::outputs(*bundle))
    platform::invariant(growing_.append(output.commitment).has_value(), "the tree takes no such note");
  snapshots_[height] = {growing_.tree()};
}

// What happened at `height` itself stays. The growing tree restarts from the snapshot in force
// there, so that later notes are appended at the right position.
template <class Pool>
void PoolHistory<Pool>::rewind_to(std::uint32_t height) {
  std::erase_if(nullifiers_, [&](const auto& spent) { return spent.second > height; });
  snapshots_.erase(snapshots_.upper_bound(height), snapshots_.end());
  growing_ = zcash::WitnessedTree(tree_at(height));
}

// Takes the last snapshot at or below `height`: with snapshots at 0, 5 and 9, height 7 gives that
// of 5. The entry at 0 is never erased, so there is always one to step back to.
template <class Pool>
const zcash::CommitmentTree<Pool>& PoolHistory<Pool>::tree_at(std::uint32_t height) const {
  return std::prev(snapshots_.upper_bound(height))->second.tree;
}

// Goes from the newest snapshot back and keeps each root it hashes, although the method is const.
// Roots between two transactions of one block do not count, but that of the empty tree does.
template <class Pool>
bool PoolHistory<Pool>::is_anchor(const Bytes32& root) const {
  return std::any_of(snapshots_.rbegin(), snapshots_.rend(), [&](const auto& at_height) {
    const Snapshot& snapshot = at_height.second;
    if (!snapshot.root) snapshot.root = snapshot.tree.root();
    return snapshot.root == root;
  });
}

// The member templates are defined in this file alone, so a further pool needs its own line here
// to link.
template class PoolHistory<zcash::Sapling>;
template class PoolHistory<zcash::Orchard>;

Chain::Chain(const NodeOptions& options) : network(options.network), schedule(options) {
  // Block 0 must exist before `height()` is asked, which on no blocks would wrap around to
  // 4,294,967,295 and end the loop below at once. Options with height 3 give four blocks, 0 to 3.
  extend({});
  // Wallets know Regtest by this hash. The block behind it is not to be had here, and no wallet asks for it.
  if (network == Network::Regtest)
    blocks_.front().hash = platform::from_reversed_hex(brimlet::build_settings::REGTEST_GENESIS).value();
  while (height() < options.height) extend({});
}

void Chain::extend(const std::vector<Entry>& entries, ByteView miner_script) {
  const auto new_height = static_cast<std::uint32_t>(blocks_.size());
  zcash::TxOut reward{BLOCK_REWARD, {miner_script.begin(), miner_script.end()}};
  // An injected transaction has no known fee and adds nothing to the reward.
  for (const Entry& entry : entries) reward.value += entry.fee.value_or(0);
  const Entry first{coinbase(new_height, schedule.branch_at(new_height), reward)};

  std::vector<const Entry*> all{&first};
  for (const Entry& entry : entries) all.push_back(&entry);
  std::vector<zcash::TxId> ids;
  for (const Entry* entry : all) ids.push_back(entry->tx.id);

  // Neither the commitments nor the proof of work are of any use to a wallet, so they are zeros.
  const auto time = static_cast<std::uint32_t>(platform::system_clock().unix_now());
  const Bytes32 previous = blocks_.empty() ? Bytes32{} : blocks_.back().hash;
  ByteWriter block;
  block.write(BLOCK_VERSION, previous, merkle_root(ids), Bytes32{}, time, EASIEST_TARGET, Bytes32{});
  block.blob(Bytes(SOLUTION_SIZE));
  // The hash covers the header and its solution, so it is taken before the transactions are
  // written.
  const Bytes32 hash = platform::double_sha256(block.bytes());

  block.compact_size(all.size());
  for (const Entry* entry : all) {
    const Bytes raw = serialize(entry->tx);
    // Indexed before its bytes are written, while the size so far is still the offset at which it
    // will start: after 200 bytes, a transaction of 90 gets offset 200 and size 90.
    index(entry->tx, {new_height, block.bytes().size(), raw.size(), entry->fee});
    block.write(raw);
  }
  blocks_.push_back({hash, time, block.bytes()});
}

void Chain::index(const zcash::Transaction& tx, const Place& place) {
  places_.emplace(tx.id, place);
  for (const zcash::TxIn& input : tx.inputs) {
    const auto coin = coins_.find(input.prevout);
    // Passes over the null outpoint of a coinbase and any output that the index does not know.
    if (coin == coins_.end()) continue;
    // A spent coin is marked and not erased, so that a rewind can make it unspent again.
    coin->second.spent_at = place.height;
    address_uses_.push_back({coin->second.output.script, tx.id, place.height});
  }
  for (std::uint32_t i = 0; i < tx.outputs.size(); ++i) {
    if (tx.outputs[i].script.empty()) continue;  // A reward for nobody.
    coins_[{tx.id, i}] = {tx.outputs[i], place.height, tx.is_coinbase()};
    address_uses_.push_back({tx.outputs[i].script, tx.id, place.height});
  }
  std::apply([&](auto&... pool) { (pool.add(tx, place.height), ...); }, pools_);
}

// `new_height` must not be above the tip, or the resize would append empty blocks. The abandoned
// transactions and their fees are collected first, while the blocks and places still exist, lowest
// block first.
std::vector<Entry> Chain::rewind_to(std::uint32_t new_height) {
  std::vector<Entry> orphans;
  for (std::uint32_t above = new_height + 1; above <= height(); ++above) {
    const zcash::Block abandoned = zcash::parse_block(blocks_[above].raw, COIN_BRANCHES).value();
    for (const zcash::Transaction& tx : abandoned.transactions)
      if (!tx.is_coinbase()) orphans.push_back({tx, places_.at(tx.id).fee});
  }
  blocks_.resize(new_height + 1);
  std::erase_if(places_, [&](const auto& placed) { return placed.second.height > new_height; });
  std::erase_if(coins_, [&](const auto& coin) { return coin.second.height > new_height; });
  std::erase_if(address_uses_, [&](const AddressUse& use) { return use.height > new_height; });
  // An empty `spent_at` compares as less than any height, so unspent coins are left alone. One
  // spent at 12 is unspent again after a rewind to 10.
  for (auto& [outpoint, coin] : coins_)
    if (coin.spent_at > new_height) coin.spent_at.reset();
  std::apply([&](auto&... pool) { (pool.rewind_to(new_height), ...); }, pools_);
  return orphans;
}

std::optional<Chain::Located> Chain::find(const zcash::TxId& id) const {
  if (const auto placed = places_.find(id); placed != places_.end()) {
    const Place& place = placed->second;
    const ByteView raw = ByteView(blocks_[place.height].raw).subspan(place.offset, place.size);
    return Located{{raw.begin(), raw.end()}, place.height};
  }
  for (const Entry& entry : mempool)
    if (entry.tx.id == id) return Located{serialize(entry.tx)};
  return std::nullopt;
}

// The pointer leads into the map and holds until a rewind erases the coin; a later spend shows in
// the same object.
const Coin* Chain::unspent(const zcash::OutPoint& outpoint) const {
  const auto coin = coins_.find(outpoint);
  return coin == coins_.end() || coin->second.spent_at ? nullptr : &coin->second;
}

std::vector<zcash::OutPoint> Chain::coins_of(const std::set<Bytes>& scripts) const {
  std::vector<zcash::OutPoint> found;
  for (const auto& [outpoint, coin] : coins_)
    if (!coin.spent_at && scripts.contains(coin.output.script)) found.push_back(outpoint);
  // The map yields coins by outpoint, so they are sorted by height; those of one height keep the
  // outpoint order.
  std::ranges::stable_sort(found, {},
                           [&](const zcash::OutPoint& outpoint) { return coins_.at(outpoint).height; });
  return found;
}

std::vector<zcash::TxId> Chain::history_of(const std::set<Bytes>& scripts, std::uint32_t first,
                                           std::uint32_t last) const {
  std::vector<zcash::TxId> ids;
  for (const AddressUse& use : address_uses_) {
    if (use.height < first || use.height > last || !scripts.contains(use.script)) continue;
    // Comparing with the last id is enough, because the uses of one transaction are recorded in a
    // row: two inputs and a change output of the same wallet give three uses and one id.
    if (ids.empty() || ids.back() != use.txid) ids.push_back(use.txid);
  }
  return ids;
}

}  // namespace test::node
