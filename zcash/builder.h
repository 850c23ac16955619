// Makes proved and signed version 5 transactions of transparent, Sapling and Orchard parts.
#pragma once

#include <vector>

#include "platform/crypto/ecdsa.h"
#include "zcash/fee.h"
#include "zcash/pools/bundle.h"
#include "zcash/script.h"

namespace zcash {

struct BuilderConfig {
  std::uint32_t branch_id = 0;
  std::uint32_t expiry_height = 0;
  /// The roots that spends are proved against. A pool without one takes neither spends nor outputs.
  std::optional<TreeNode> sapling_anchor;
  std::optional<TreeNode> orchard_anchor;
};

/// Transparent inputs and outputs keep the order in which they are added; shielded ones are padded and
/// shuffled. The copies of the keys that it is given are wiped with it.
class Builder {
 public:
  explicit Builder(const BuilderConfig& config) : config_(config) {}

  /// Spends a coin of `value` that pays the P2PKH script of `key`'s compressed public key.
  Result<void> add_transparent_input(const platform::SecretKey& key, const OutPoint& coin,
                                     std::uint64_t value);
  Result<void> add_transparent_output(const TransparentAddress& recipient, std::uint64_t value);

  /// Spends a note of either of the key's scopes. Refuses a note that is not the key's, or that `path` does
  /// not lead from to the pool's anchor.
  template <class Pool>
  Result<void> add_spend(const SpendingKey<Pool>& key, const typename Pool::Note& note,
                         const MerklePath& path);
  template <class Pool>
  Result<void> add_output(const Payment<Pool>& payment);

  /// The ZIP 317 fee of what has been added.
  Result<std::uint64_t> fee() const { return zip317_fee(shape_); }

  /// Proves and signs; the transaction has its id, and `serialize` gives its bytes. Refuses unless the inputs
  /// exceed the outputs by exactly `fee`. Only Sapling parts need `parameters`.
  Result<Transaction> build(std::uint64_t fee, const SaplingParameters* parameters = nullptr) &&;

 private:
  template <class Pool>
  Result<BundleBuilder<Pool>*> open_bundle();
  Result<void> sign(Transaction& tx);

  BuilderConfig config_;
  TxShape shape_;
  /// No number of values that fits in memory overflows these.
  platform::Uint128 value_in_ = 0, value_out_ = 0;

  std::vector<TxIn> inputs_;
  std::vector<TxOut> spent_;
  std::vector<platform::SecretKey> input_keys_;
  std::vector<TxOut> outputs_;
  std::optional<BundleBuilder<Sapling>> sapling_;
  std::optional<BundleBuilder<Orchard>> orchard_;
};

}  // namespace zcash
