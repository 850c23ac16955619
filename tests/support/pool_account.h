// Keys for tests of one shielded pool.
#pragma once

#include "tests/support/results.h"
#include "zcash/pools/pools.h"

namespace test {

using BothPools = testing::Types<zcash::Sapling, zcash::Orchard>;

/// The keys of a seed that is one byte repeated.
template <class Pool>
struct PoolAccount {
  explicit PoolAccount(std::uint8_t seed_byte)
      : key(must(Pool::SpendingKey::from_seed(platform::Bytes(64, seed_byte), 1))) {}

  typename Pool::Address address(zcash::Scope scope = zcash::Scope::External) const {
    return fvk.ivk(scope).find_address(0).value().address;
  }

  /// The outputs that the account receives; their `key` is 0 for the external scope and 1 for the internal.
  std::vector<typename Pool::Decrypted> received(std::span<const typename Pool::Output> outputs,
                                                 zcash::Threads threads = zcash::Threads::Pool) const {
    std::vector<const typename Pool::Output*> pointers;
    for (const auto& output : outputs) pointers.push_back(&output);
    const std::vector keys{fvk.ivk(zcash::Scope::External), fvk.ivk(zcash::Scope::Internal)};
    return Pool::decrypt(keys, pointers, threads);
  }

  typename Pool::SpendingKey key;
  typename Pool::FullViewingKey fvk = key.full_viewing_key();
};

/// Neither a field element nor a point in either pool.
constexpr platform::Bytes32 ALL_ONES = [] {
  platform::Bytes32 bytes;
  bytes.fill(0xFF);
  return bytes;
}();

}  // namespace test
