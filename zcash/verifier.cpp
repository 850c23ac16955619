/*
 * Checks the Sapling bundle and then the Orchard bundle against one shared digest, stopping at the
 * first failure and naming the pool in its message. A transaction with neither bundle passes.
 */
#include "zcash/verifier.h"

#include "zcash/digest.h"

namespace zcash {

Result<void> verify_shielded(const Transaction& tx, std::span<const TxOut> spent,
                             const SaplingParameters* parameters) {
  if (tx.format != TxFormat::V5) return fail(Error{"only version 5 can be verified"});
  const Bytes32 digest = signature_digests(tx, spent).shielded;
  if (tx.sapling) {
    // Tested only inside this branch, so an Orchard-only transaction can pass null.
    if (parameters == nullptr) return fail(Error{"Sapling: verifying needs the parameters"});
    const auto verdict = verify_bundle(*tx.sapling, digest, *parameters);
    if (!verdict) return fail(Error{"Sapling: " + verdict.error().message});
  }
  if (tx.orchard) {
    const auto verdict = verify_bundle(*tx.orchard, digest, tx.branch_id);
    if (!verdict) return fail(Error{"Orchard: " + verdict.error().message});
  }
  return {};
}

}  // namespace zcash
