/*
 * Ties a chain and an HTTP server together into one node that tests can steer. Calls over HTTP and
 * the methods of `TestNode` reach the same chain, each through a `LockedChain` that holds the
 * mutex while it lives. Payments are built without proofs, put into the mempool and mined from
 * there. Faults and the request log are left to the server, which has its own locks. The mutex is
 * not recursive, so a method holding a `LockedChain` must not call another that takes one.
 */
#include "tests/node/test_node.h"

#include <mutex>
#include <utility>

#include "platform/codec/hex.h"
#include "platform/crypto/random.h"
#include "tests/node/judge.h"
#include "tests/node/server.h"
#include "tests/node/unproven.h"
#include "tests/support/sandbox.h"
#include "wallet/orchard_pool/address.h"
#include "wallet/sapling/address.h"
#include "zcash/digest.h"

namespace test {
namespace {

using brimlet::rpc::NodeMode;
using node::Chain;
using platform::invariant;

/// The chain, locked for as long as this lives.
class LockedChain {
 public:
  LockedChain(std::mutex& mutex, Chain& chain) : lock_(mutex), chain_(chain) {}
  Chain* operator->() const { return &chain_; }
  Chain& operator*() const { return chain_; }

 private:
  // Makes the class impossible to copy or move; `State::chain` can still return one because it is
  // built in place. As a temporary it holds the lock to the end of the full expression.
  std::scoped_lock<std::mutex> lock_;
  Chain& chain_;
};

platform::Bytes transparent_script(const Chain& chain, const std::string& address) {
  const auto script = script_of(chain, address);
  invariant(script.has_value(), "not an address for this: " + address);
  return *script;
}

template <class Pool>
zcash::Transaction shielded_payment(const zcash::Address<Pool>& recipient, std::uint64_t zats,
                                    const std::string& memo) {
  zcash::Payment<Pool> payment{recipient, zats};
  // Checked before the copy, which would otherwise run past the end of the fixed-size memo.
  invariant(memo.size() <= payment.memo.size(), "the memo is too long");
  std::ranges::copy(memo, payment.memo.begin());
  return unproven_transaction<Pool>({payment});
}

zcash::Transaction payment_to(const Chain& chain, const std::string& address, std::uint64_t zats,
                              const std::string& memo) {
  // A failed decoding and a text that is no unified address both become an empty optional here, so
  // the text is tried as Sapling and at last as transparent, where a bad one panics.
  if (const auto unified =
          brimlet::orchard_pool::decode_unified(chain.network, address).value_or(std::nullopt)) {
    // With both receivers and NU1 at 2, a payment at height 0 goes to Sapling and one at height 1
    // to Orchard. An address with Orchard alone is paid there even before NU1.
    if (unified->orchard && (!unified->sapling || chain.schedule.nu1_at(chain.height() + 1)))
      return shielded_payment(*unified->orchard, zats, memo);
    return shielded_payment(unified->sapling.value(), zats, memo);
  }
  if (const auto sapling = brimlet::sapling::decode_address(chain.network, address))
    return shielded_payment(*sapling, zats, memo);

  // A random outpoint gives each payment an input of its own, so two equal payments still differ
  // in their ids.
  const zcash::OutPoint nowhere{{platform::random_bytes<32>()}};
  return {.inputs = {{nowhere}}, .outputs = {{zats, transparent_script(chain, address)}}};
}

}  // namespace

// The order of the members matters. The server answers requests as soon as it is constructed, so
// the mutex and the chain must exist before it, and its initializer may fill `folder`. In reverse,
// the server goes first and the folder outlives it.
struct TestNode::State {
  explicit State(const NodeOptions& options)
      : unlocked_chain(options),
        server(options.port, options.cookie_path.empty() ? folder.emplace() / ".cookie" : options.cookie_path,
               [this](const std::string& method, const nlohmann::json& params) {
                 // The temporary from `chain()` keeps the chain locked until the call is answered,
                 // so calls run one at a time.
                 return answer_call(*chain(), method, params);
               }) {}

  LockedChain chain() { return {mutex, unlocked_chain}; }

  std::optional<TempDir> folder;
  std::mutex mutex;
  Chain unlocked_chain;
  node::Server server;
};

TestNode::TestNode(const NodeOptions& options) : state_(std::make_unique<State>(options)) {}

// Ends running requests while `state_` is still whole, since an action of theirs may use this
// node.
TestNode::~TestNode() { stop(); }

brimlet::rpc::RpcConfig TestNode::rpc_config(NodeMode mode) const {
  if (mode == NodeMode::OwnNode) return {.url = url(), .cookie_path = cookie_path()};
  return {.url = public_url(), .timeout_secs = brimlet::rpc::REMOTE_NODE_TIMEOUT_SECS, .mode = mode};
}

std::uint16_t TestNode::port() const { return state_->server.port(); }
std::string TestNode::url() const { return brimlet::rpc::own_node_url(port()); }
std::string TestNode::public_url() const { return url() + node::PUBLIC_PATH; }
const std::filesystem::path& TestNode::cookie_path() const { return state_->server.cookie_path(); }

void TestNode::stop() { state_->server.stop(); }
void TestNode::start() { state_->server.start(); }
void TestNode::renew_cookie() { state_->server.renew_cookie(); }

void TestNode::mine(std::uint32_t blocks, const std::string& miner) {
  const LockedChain chain = state_->chain();
  // Resolved before the first block, so a bad miner address panics with the chain unchanged.
  const platform::Bytes script = miner.empty() ? platform::Bytes() : transparent_script(*chain, miner);
  // `std::exchange` empties the mempool into the first block and leaves the later ones empty. With
  // `blocks` 0 the mempool is untouched.
  for (std::uint32_t i = 0; i < blocks; ++i) chain->extend(std::exchange(chain->mempool, {}), script);
}

void TestNode::mine_to_height(std::uint32_t target) {
  // Guards the unsigned subtraction below. Going from 7 to 10 mines three blocks, and a target
  // equal to the height mines none.
  invariant(target >= height(), "the chain is past that height");
  mine(target - height());
}

void TestNode::fork(std::uint32_t depth, std::uint32_t length, Orphans orphans) {
  const LockedChain chain = state_->chain();
  invariant(depth <= chain->height(), "a fork cannot replace the genesis block");
  // At height 10, depth 2 and length 3 rewind to 8 and end at 11.
  const std::vector<node::Entry> orphaned = chain->rewind_to(chain->height() - depth);
  for (std::uint32_t i = 0; i < length; ++i) chain->extend({});
  if (orphans == Orphans::BackToMempool)
    chain->mempool.insert(chain->mempool.begin(), orphaned.begin(), orphaned.end());
  // Comes last, so that the mempool, returned orphans included, is held against the new tip.
  review_mempool(*chain);
}

std::string TestNode::pay(const std::string& address, std::uint64_t zats, const std::string& memo) {
  // The lock ends with this statement, which it must, since `inject` locks the chain again.
  zcash::Transaction tx = payment_to(*state_->chain(), address, zats, memo);
  return inject(std::move(tx));
}

std::string TestNode::fund(const std::string& address, std::uint64_t zats, const std::string& memo) {
  std::string txid = pay(address, zats, memo);
  mine();
  return txid;
}

std::string TestNode::inject(zcash::Transaction tx) {
  // Set before the id is computed, because the id is taken from the finished transaction.
  tx.branch_id = next_branch_id();
  tx.id = compute_txid(tx);
  return state_->chain()->mempool.emplace_back(node::Entry{std::move(tx)}).tx.id.fmt();
}

platform::Result<std::string> TestNode::submit(platform::ByteView raw) {
  return TRY(accept(*state_->chain(), raw)).fmt();
}

void TestNode::drop(const std::string& txid) {
  const auto dropped = std::erase_if(state_->chain()->mempool,
                                     [&](const node::Entry& entry) { return entry.tx.id.fmt() == txid; });
  // Dropping an unknown id panics, so a mistyped one cannot pass unnoticed.
  invariant(dropped > 0, "not in the mempool: " + txid);
}

std::uint32_t TestNode::height() const { return state_->chain()->height(); }

std::uint32_t TestNode::next_branch_id() const {
  const LockedChain chain = state_->chain();
  return chain->schedule.branch_at(chain->height() + 1);
}

std::string TestNode::block_hash(std::uint32_t height) const {
  return platform::to_reversed_hex(state_->chain()->block(height).hash);
}

platform::Bytes TestNode::raw_block(std::uint32_t height) const { return state_->chain()->block(height).raw; }

std::vector<std::string> TestNode::mempool() const {
  const LockedChain chain = state_->chain();
  std::vector<std::string> ids;
  for (const node::Entry& entry : chain->mempool) ids.push_back(entry.tx.id.fmt());
  return ids;
}

std::optional<zcash::Transaction> TestNode::transaction(const std::string& txid) const {
  const auto found = state_->chain()->find(zcash::TxId::parse(txid).value());
  if (!found) return std::nullopt;
  return zcash::parse_transaction(found->raw, node::COIN_BRANCHES).value();
}

template <class Pool>
zcash::CommitmentTree<Pool> TestNode::tree() const {
  const LockedChain chain = state_->chain();
  return chain->pool<Pool>().tree_at(chain->height());
}

// The template's body is in this file, so these are the two pools for which callers can link it.
template zcash::CommitmentTree<zcash::Sapling> TestNode::tree() const;
template zcash::CommitmentTree<zcash::Orchard> TestNode::tree() const;

std::uint64_t TestNode::balance(const std::string& address) const {
  // One lock spans both lookups, so a coin that is listed is still there when its value is read.
  const LockedChain chain = state_->chain();
  std::uint64_t sum = 0;
  for (const zcash::OutPoint& coin : chain->coins_of({transparent_script(*chain, address)}))
    sum += chain->unspent(coin)->output.value;
  return sum;
}

void TestNode::fail(const std::string& method, Fault fault, std::size_t times, std::size_t skip) {
  state_->server.add_rule(method, {std::move(fault), times, skip});
}

void TestNode::clear_faults() { state_->server.clear_rules(); }
void TestNode::set_peers(std::uint32_t peers) { state_->chain()->peers = peers; }

std::vector<Request> TestNode::requests() const { return state_->server.requests(); }

std::size_t TestNode::calls(const std::string& method) const {
  std::size_t count = 0;
  // Goes through a copy of the log and counts calls, so a batch of three counts three times.
  for (const Request& request : requests())
    count += std::ranges::count(request.calls, method, &Request::Call::method);
  return count;
}

void TestNode::clear_requests() { state_->server.clear_requests(); }

}  // namespace test
