/*
 * Derives viewing keys for both pools from a small number, and hands out the addresses that belong
 * to them, as values or as the text that a payment is made to.
 */
#pragma once

#include <string>

#include "wallet/orchard_pool/address.h"
#include "wallet/sapling/address.h"
#include "wallet/viewkey/viewing_keys.h"
#include "zcash/pools/pools.h"

namespace test {

/// The shielded side of a wallet on Regtest. The same number gives the same keys.
struct Account {
  explicit Account(std::uint8_t number)
      : keys{full_key<zcash::Sapling>(number), full_key<zcash::Orchard>(number)} {}

  template <class Pool>
  zcash::Address<Pool> address(zcash::Scope scope = zcash::Scope::External) const {
    // Needs the full key of the pool, which the constructor sets; `keys` is public, so replacing
    // it by incoming keys in an account would break this.
    return keys.of<Pool>().full()->ivk(scope).find_address(0)->address;
  }

  template <class Pool>
  std::string address_text() const {
    if constexpr (zcash::IS_SAPLING<Pool>) {
      return brimlet::sapling::encode_address(brimlet::Network::Regtest, address<Pool>());
    } else {
      return brimlet::orchard_pool::encode_unified(brimlet::Network::Regtest, address<Pool>()).value();
    }
  }

  brimlet::viewkey::ViewingKeys keys;

 private:
  template <class Pool>
  static zcash::FullViewingKey<Pool> full_key(std::uint8_t number) {
    return Pool::SpendingKey::from_seed(platform::Bytes32{number}, 1)->full_viewing_key();
  }
};

}  // namespace test
