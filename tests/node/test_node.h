// A node for tests: a real chain behind real HTTP on a loopback port, and a strict judge of what is
// broadcast.
//
//   test::TestNode node({.nu1 = 1});
//   node.pay(address, 50'000, "a memo");
//   node.mine();
//   node.fail("getblock", test::fault::Http{503});
//   ... a wallet with node.rpc_config() ...
#pragma once

#include <limits>
#include <memory>
#include <vector>

#include "tests/node/faults.h"
#include "wallet/storage/rpc_config.h"
#include "zcash/pools/pools.h"
#include "zcash/tree.h"

namespace test {

/// What each block pays its miner, beside the fees.
constexpr std::uint64_t BLOCK_REWARD = 625'000'000;

struct NodeOptions {
  brimlet::Network network = brimlet::Network::Regtest;
  /// The upgrade heights. Without one, that of the network holds; on Regtest, none.
  std::optional<std::uint32_t> nu1;
  std::optional<std::uint32_t> nu2;
  /// The tip to start at. Empty blocks are cheap: the 52,063 up to Testnet's NU2 take about a second.
  std::uint32_t height = 0;
  std::uint16_t port = 0;             ///< 0 for a free one.
  std::filesystem::path cookie_path;  ///< Empty for one in a temporary folder.
};

/// What becomes of the transactions in the blocks that a fork abandons.
enum class Orphans : std::uint8_t { Lost, BackToMempool };

/// One HTTP request that the node received.
struct Request {
  struct Call {
    std::string method;  ///< "/health" for that page.
    std::string params;  ///< Compact JSON.
  };

  std::vector<Call> calls;  ///< Several in a batch.
  std::string body;
  std::map<std::string, std::string> headers;  ///< By their names in lower case.
};

/// May be used from any thread. Ids, hashes and addresses are texts as a wallet shows them. A misuse, such as
/// paying a text that is no address, panics.
class TestNode {
 public:
  explicit TestNode(const NodeOptions& options = {});
  ~TestNode();

  // Reaching it.

  /// An own node is reached at `url()` with the cookie; in the other modes at `public_url()`.
  brimlet::rpc::RpcConfig rpc_config(brimlet::rpc::NodeMode mode = brimlet::rpc::NodeMode::OwnNode) const;
  std::uint16_t port() const;
  /// Asks for the cookie login.
  std::string url() const;
  /// The same node as a public one is offered: without a login.
  std::string public_url() const;
  const std::filesystem::path& cookie_path() const;

  /// Refuses connections until `start`, which comes back on the same port with the same chain.
  void stop();
  void start();
  /// Writes a new cookie and stops accepting the old one, as a node does when it restarts.
  void renew_cookie();

  // Growing the chain.

  /// Mines the mempool into the first block. Rewards go to the transparent address `miner`, or to nobody.
  void mine(std::uint32_t blocks = 1, const std::string& miner = {});
  void mine_to_height(std::uint32_t height);
  /// Replaces the last `depth` blocks by `length` empty ones. The mempool keeps what is still valid.
  void fork(std::uint32_t depth, std::uint32_t length, Orphans orphans = Orphans::Lost);

  /// Puts a payment out of nowhere into the mempool and returns its id. A unified address is paid in Orchard,
  /// unless it also has a Sapling receiver and the next block comes before NU1.
  std::string pay(const std::string& address, std::uint64_t zats, const std::string& memo = {});
  /// `pay`, and mines a block.
  std::string fund(const std::string& address, std::uint64_t zats, const std::string& memo = {});
  /// Puts any transaction into the mempool unjudged, under the next block's branch id, and returns its id.
  /// tests/node/unproven.h makes shielded ones.
  std::string inject(zcash::Transaction tx);
  /// What "sendrawtransaction" does: the id, or the judge's reason to refuse.
  platform::Result<std::string> submit(platform::ByteView raw);
  /// Forgets a transaction of the mempool.
  void drop(const std::string& txid);

  // Looking at the chain.

  std::uint32_t height() const;
  /// The branch id of the next block.
  std::uint32_t next_branch_id() const;
  std::string block_hash(std::uint32_t height) const;
  platform::Bytes raw_block(std::uint32_t height) const;
  std::vector<std::string> mempool() const;
  /// Mined or in the mempool.
  std::optional<zcash::Transaction> transaction(const std::string& txid) const;
  /// The tree of Sapling or Orchard at the tip.
  template <class Pool>
  zcash::CommitmentTree<Pool> tree() const;
  /// The sum of a transparent address's mined and unspent coins.
  std::uint64_t balance(const std::string& address) const;

  // Misbehaving.

  /// In place of a method: every request, or every request that is a batch.
  static constexpr const char* ANY = "*";
  static constexpr const char* BATCH = "[]";
  static constexpr std::size_t ALWAYS = std::numeric_limits<std::size_t>::max();

  /// After letting `skip` pass, meets the next `times` uses of `method` (or of "/health") with `fault`.
  /// RpcError and RpcResult count calls, the others requests. Faults for one method take their turns in
  /// order.
  void fail(const std::string& method, Fault fault, std::size_t times = 1, std::size_t skip = 0);
  void clear_faults();
  /// What "getpeerinfo" and "/health" report; at first 8.
  void set_peers(std::uint32_t peers);

  // What it was asked.

  std::vector<Request> requests() const;
  /// How often a method was called, in batches or alone.
  std::size_t calls(const std::string& method) const;
  void clear_requests();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace test
