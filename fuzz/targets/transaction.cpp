// A raw transaction: reading it, its id and digests, and what the wallet's keys see of it.
#include "zcash/transaction.h"

#include "fuzz/scene.h"
#include "fuzz/target.h"
#include "platform/codec/hex.h"
#include "tests/node/unproven.h"
#include "wallet/protocol/branch.h"
#include "wallet/sapling/tx_info.h"
#include "zcash/digest.h"

namespace fuzz {
namespace {

using namespace brimlet;

void run(std::string_view input) {
  const auto tx = zcash::parse_transaction(bytes_of(input), BRANCH_IDS);
  if (!tx) return;
  sapling::tx_info_view(Network::Regtest, *tx, zcash::id_of(*tx).fmt(), std::nullopt, std::nullopt,
                        Scene::get().keys);
  if (tx->format != zcash::TxFormat::V5) return;

  invariant(string_of(zcash::serialize(*tx)) == input, "a transaction has one encoding");
  zcash::signature_digests(*tx, std::vector<zcash::TxOut>(tx->is_coinbase() ? 0 : tx->inputs.size()));
}

/// The wallet pays itself, so that its outgoing key opens the output.
template <class Pool>
zcash::Transaction own_payment() {
  const auto& key = *Scene::get().keys.of<Pool>().full();
  return test::unproven_transaction<Pool>(
      {{.recipient = key.change_address(), .value = 1, .ovk = key.ovk(zcash::Scope::External)}}, {{}});
}

std::string spelled(std::string_view hex) { return string_of(platform::from_hex(hex).value()); }

Seeds seeds() {
  Seeds seeds;
  const zcash::Transaction transparent{.inputs = {{.script = {1}}},
                                       .outputs = {{1, zcash::p2pkh_script({})}}};
  for (zcash::Transaction tx : {transparent, own_payment<zcash::Sapling>(), own_payment<zcash::Orchard>()}) {
    tx.branch_id = consensus_id(Branch::Nu6_2);
    seeds.push_back(string_of(zcash::serialize(tx)));
  }
  // The layouts that the wallet does not write, all zeros behind their versions.
  constexpr std::size_t JOINSPLIT_KEY_AND_SIGNATURE = 96;
  for (const auto& [version, fields_size, joinsplit_size] :
       {std::tuple{"02000000", 6, 1802}, std::tuple{"030000807082c403", 10, 1802},
        std::tuple{"0400008085202f89", 20, 1698}}) {
    const std::string start = spelled(version) + std::string(fields_size, '\0');
    seeds.push_back(start + '\0');
    seeds.push_back(start + '\1' + std::string(joinsplit_size + JOINSPLIT_KEY_AND_SIGNATURE, '\0'));
  }
  seeds.push_back(spelled("0600008098b684d8424c5403") + std::string(14, '\0'));
  return seeds;
}

const Target TARGET(Target::Form::Bytes, seeds, run);

}  // namespace
}  // namespace fuzz
