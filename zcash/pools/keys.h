// The keys and addresses of ZIP 32, for `Pool` = Sapling or Orchard. Each is kept as its encoding, and a
// value of any of these types is known to be valid.
#pragma once

#include <compare>
#include <optional>
#include <type_traits>

#include "zcash/prelude.h"

namespace zcash {

struct Sapling;
struct Orchard;

template <class Pool>
constexpr bool IS_SAPLING = std::is_same_v<Pool, Sapling>;

/// External addresses are given to payers; internal ones take change.
enum class Scope : std::uint8_t { External = 0, Internal = 1 };

using DiversifierIndex = platform::Uint128;
/// The first number that is no diversifier index.
constexpr DiversifierIndex DIVERSIFIER_INDEX_END = DiversifierIndex{1} << 88;

/// An 11-byte diversifier and a 32-byte transmission key.
using RawAddress = ByteArray<43>;

using OutgoingViewingKey = SecretArray<32>;

namespace bridge {
struct Access;
}

template <class Pool>
class Address {
 public:
  /// Nothing unless `bytes` are the 43 of a valid address.
  static std::optional<Address> from_bytes(ByteView bytes);
  const RawAddress& bytes() const { return bytes_; }

  friend auto operator<=>(const Address&, const Address&) = default;

 private:
  friend bridge::Access;
  explicit Address(const RawAddress& bytes) : bytes_(bytes) {}

  RawAddress bytes_;
};

template <class Pool>
struct IndexedAddress {
  DiversifierIndex index;
  Address<Pool> address;
};

/// Makes the addresses of one scope and reads the notes sent to them.
template <class Pool>
class IncomingViewingKey {
 public:
  /// dk and ivk.
  using Encoding = SecretArray<64>;

  static std::optional<IncomingViewingKey> from_bytes(ByteView bytes);
  const Encoding& bytes() const { return bytes_; }

  /// The first address at or after `start`; nothing when the indices end before one. In Orchard every index
  /// has an address, in Sapling about every other.
  std::optional<IndexedAddress<Pool>> find_address(DiversifierIndex start) const;
  /// Nothing for an address of another key.
  std::optional<DiversifierIndex> index_of(const Address<Pool>& address) const;

  friend bool operator==(const IncomingViewingKey&, const IncomingViewingKey&) = default;

 private:
  friend bridge::Access;
  explicit IncomingViewingKey(const Encoding& bytes) : bytes_(bytes) {}

  Encoding bytes_;
};

/// Sees all that an account receives and spends, in both scopes.
template <class Pool>
class FullViewingKey {
 public:
  /// Sapling: ak, nk, ovk and dk. Orchard: ak, nk and rivk.
  using Encoding = SecretArray<IS_SAPLING<Pool> ? 128 : 96>;

  static std::optional<FullViewingKey> from_bytes(ByteView bytes);
  const Encoding& bytes() const { return bytes_; }

  IncomingViewingKey<Pool> ivk(Scope scope) const;
  OutgoingViewingKey ovk(Scope scope) const;

  /// The first address of the internal scope.
  Address<Pool> change_address() const;
  /// Nothing for an address of another account.
  std::optional<Scope> scope_of(const Address<Pool>& address) const;

  friend bool operator==(const FullViewingKey&, const FullViewingKey&) = default;

 private:
  friend bridge::Access;
  explicit FullViewingKey(const Encoding& bytes) : bytes_(bytes) {}

  Encoding bytes_;
};

/// The viewing key inside a Sapling extended full viewing key of 169 bytes. Ignores bytes after those.
std::optional<FullViewingKey<Sapling>> parse_extended_full_viewing_key(ByteView bytes);

/// Spends an account's notes of both scopes.
template <class Pool>
class SpendingKey {
 public:
  /// Sapling: the extended spending key, from which the internal one follows. Orchard: sk.
  using Encoding = SecretArray<IS_SAPLING<Pool> ? 169 : 32>;

  /// The key at m/32'/coin_type'/account'.
  static Result<SpendingKey> from_seed(ByteView seed, std::uint32_t coin_type, std::uint32_t account = 0);
  const Encoding& bytes() const { return bytes_; }

  FullViewingKey<Pool> full_viewing_key() const;

 private:
  explicit SpendingKey(const Encoding& bytes) : bytes_(bytes) {}

  Encoding bytes_;
};

}  // namespace zcash
