// What a wallet can see of its shielded funds.
#pragma once

#include <optional>
#include <vector>

#include "wallet/error.h"
#include "zcash/pools/keys.h"

namespace brimlet::viewkey {

using zcash::DiversifierIndex;
using zcash::Orchard;
using zcash::Sapling;
using zcash::Scope;

template <class Pool>
struct ScopedIvk {
  Scope scope;
  zcash::IncomingViewingKey<Pool> key;

  friend bool operator==(const ScopedIvk&, const ScopedIvk&) = default;
};

struct ScopedIndex {
  DiversifierIndex index;
  Scope scope;

  friend bool operator==(const ScopedIndex&, const ScopedIndex&) = default;
};

/// The keys of one pool: full, incoming-only or absent.
template <class Pool>
class PoolKeys {
 public:
  PoolKeys() = default;
  PoolKeys(const zcash::FullViewingKey<Pool>& key)
      : full_(key),
        ivks_{{Scope::External, key.ivk(Scope::External)}, {Scope::Internal, key.ivk(Scope::Internal)}} {}
  PoolKeys(const zcash::IncomingViewingKey<Pool>& key) : ivks_{{Scope::External, key}} {}

  bool absent() const { return ivks_.empty(); }
  const std::optional<zcash::FullViewingKey<Pool>>& full() const { return full_; }

  /// External first. An incoming-only part has no internal key.
  const std::vector<ScopedIvk<Pool>>& ivks() const { return ivks_; }

  /// External first. Only a full part has any.
  std::vector<zcash::OutgoingViewingKey> ovks() const {
    if (!full_) return {};
    return {full_->ovk(Scope::External), full_->ovk(Scope::Internal)};
  }

  friend bool operator==(const PoolKeys&, const PoolKeys&) = default;

 private:
  std::optional<zcash::FullViewingKey<Pool>> full_;
  std::vector<ScopedIvk<Pool>> ivks_;  ///< Derived once, since each costs curve arithmetic.
};

struct ViewingKeys {
  PoolKeys<Sapling> sapling;
  PoolKeys<Orchard> orchard;

  friend bool operator==(const ViewingKeys&, const ViewingKeys&) = default;

  /// For code that serves both pools.
  template <class Pool>
  const PoolKeys<Pool>& of() const {
    if constexpr (zcash::IS_SAPLING<Pool>) {
      return sapling;
    } else {
      return orchard;
    }
  }

  const std::vector<ScopedIvk<Sapling>>& sapling_ivks() const { return sapling.ivks(); }
  const std::vector<ScopedIvk<Orchard>>& orchard_ivks() const { return orchard.ivks(); }
  std::vector<zcash::OutgoingViewingKey> orchard_ovks() const { return orchard.ovks(); }

  /// The external address at `index`; nothing without an Orchard key, or from 2^88 on.
  std::optional<zcash::Address<Orchard>> orchard_address(DiversifierIndex index) const;

  /// Nothing for an address that is not this wallet's.
  std::optional<ScopedIndex> orchard_index_of(const zcash::Address<Orchard>& address) const;

  /// The first external address at or after `start`: only about every other index has one.
  Result<zcash::IndexedAddress<Sapling>> sapling_address_from(DiversifierIndex start) const;
};

}  // namespace brimlet::viewkey
