// Proving, signing and verifying the bundle of one pool. For whole transactions see zcash/builder.h and
// zcash/verifier.h.
#pragma once

#include <memory>

#include "zcash/pools/pools.h"
#include "zcash/tree.h"

namespace zcash {

namespace ffi {
struct BundleBuilder;
struct Parameters;
}  // namespace ffi

/// The proving and verifying keys of Sapling's two circuits. Copies share one set.
class SaplingParameters {
 public:
  /// From the content of the two published files. Their curve points are not checked, which would take most
  /// of a minute, so the caller must have checked the files' digests.
  static Result<SaplingParameters> parse(ByteView spend, ByteView output);

 private:
  friend bridge::Access;
  explicit SaplingParameters(std::shared_ptr<const ffi::Parameters> keys) : keys_(std::move(keys)) {}

  std::shared_ptr<const ffi::Parameters> keys_;
};

/// Collects spends and outputs, then proves them, then signs them. Signing is a step of its own because what
/// is signed covers the other parts of the transaction too.
template <class Pool>
class BundleBuilder {
 public:
  /// Fails when `anchor` is not a node of the pool's tree.
  static Result<BundleBuilder> create(std::uint32_t branch_id, const TreeNode& anchor);

  /// Refuses a note that is not the key's, or that `path` does not lead from to the anchor.
  Result<void> add_spend(const SpendingKey<Pool>& key, const typename Pool::Note& note,
                         const MerklePath& path);
  Result<void> add_output(const Payment<Pool>& payment);

  /// Proves the bundle, padded and shuffled, and returns what a digest covers of it. Needs a spend or an
  /// output, and in Sapling the parameters. Orchard's proving key is built by the first call of a process,
  /// unless `build_orchard_proving_key` came first.
  Result<typename Pool::Bundle> prove(const SaplingParameters* parameters = nullptr);
  /// The whole bundle: its proofs, and its signatures over `digest`.
  Result<typename Pool::Bundle> sign(const Bytes32& digest);

 private:
  using State = std::unique_ptr<ffi::BundleBuilder, void (*)(ffi::BundleBuilder*)>;
  explicit BundleBuilder(State state) : state_(std::move(state)) {}

  State state_;
};

/// Builds Orchard's proving key for the circuit of `branch_id` unless it is there: seconds of work that
/// the first Orchard proof of a process would otherwise wait for. Proofs and calls that come meanwhile wait
/// for this one build. Answers whether this call built the key.
Result<bool> build_orchard_proving_key(std::uint32_t branch_id);

/// Checks every encoding, proof and signature of a bundle, and with the binding signature its value balance.
Result<void> verify_bundle(const SaplingBundle& bundle, const Bytes32& digest,
                           const SaplingParameters& parameters);
Result<void> verify_bundle(const OrchardBundle& bundle, const Bytes32& digest, std::uint32_t branch_id);

}  // namespace zcash
