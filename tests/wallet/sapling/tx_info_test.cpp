/*
 * Checks which facts about a transaction the wallet can show with given viewing keys, and which
 * memo bytes it shows as text. The shielded transactions are built without proofs between two test
 * accounts and go through summary, so what comes back depends on the keys passed along.
 * Transparent inputs and outputs are read without keys.
 */
#include "wallet/sapling/tx_info.h"

#include <gmock/gmock.h>

#include "tests/node/unproven.h"
#include "tests/wallet/sapling/account.h"
#include "wallet/keys/transparent.h"
#include "wallet/sapling/memo_text.h"

namespace brimlet::sapling {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;
using zcash::Orchard;
using zcash::Sapling;
using zcash::Scope;

TxInfo summary(const zcash::Transaction& tx, const viewkey::ViewingKeys& keys = {}) {
  return tx_info_view(Network::Regtest, tx, zcash::id_of(tx).fmt(), std::nullopt, std::nullopt, keys);
}

/// Only the first and the last are payments of `payer` to someone else, and the last is under its change key.
template <class Pool>
zcash::Transaction mixed_payments(const test::Account& payer, const test::Account& payee) {
  // Between the two payments stands one output for each reason to leave it out: a value of 0, no
  // outgoing key (2), the payer's own address (3) and its change address (4).
  const auto ovks = payer.keys.of<Pool>().ovks();
  const auto other = payee.address<Pool>();
  return test::unproven_transaction<Pool>(
      {{.recipient = other, .value = 1, .ovk = ovks[0]},
       {.recipient = other, .value = 0, .ovk = ovks[0]},
       {.recipient = other, .value = 2},
       {.recipient = payer.address<Pool>(), .value = 3, .ovk = ovks[0]},
       {.recipient = payer.address<Pool>(Scope::Internal), .value = 4, .ovk = ovks[0]},
       {.recipient = other, .value = 5, .ovk = ovks[1]}},
      {Bytes32{}});
}

TEST(TxInfo, ListsOnlyWhatTheWalletPaidToOthers) {
  const test::Account payer(1);
  const test::Account payee(2);
  zcash::Transaction tx = mixed_payments<Sapling>(payer, payee);
  tx.orchard = mixed_payments<Orchard>(payer, payee).orchard;
  tx.sapling->value_balance = 30;
  tx.orchard->value_balance = -20;

  const TxInfo info = summary(tx, payer.keys);
  const std::string unified = payee.address_text<Orchard>();
  // The 5 sent under ovks[1] is expected from Orchard alone; of the Sapling outputs just the 1 is
  // listed.
  EXPECT_THAT(info.sent_to,
              ElementsAre(Pair(payee.address_text<Sapling>(), 1), Pair(unified, 1), Pair(unified, 5)));

  // An incoming key does not recover payments to others, while counts and balances need no key.
  // The seven Orchard actions are six outputs and one spend.
  const TxInfo watched = summary(tx, {.sapling = payer.keys.sapling_ivks()[0].key});
  EXPECT_THAT(watched.sent_to, IsEmpty());
  EXPECT_EQ(std::tie(watched.sapling_spends, watched.sapling_value_balance), std::tuple(1U, 30));
  EXPECT_EQ(std::tie(watched.orchard_actions, watched.orchard_value_balance), std::tuple(7U, -20));
}

TEST(TxInfo, ListsTransparentInputsExceptThatOfACoinbase) {
  const zcash::TransparentAddress address =
      keys::parse_destination(Network::Regtest, keys::encode_p2pkh(Network::Regtest, {1})).value();
  const Bytes op_return{0x6a};
  zcash::Transaction tx{.inputs = {{zcash::OutPoint::null()}},
                        .outputs = {{5, address.script()}, {0, op_return}}};
  EXPECT_TRUE(summary(tx).coinbase);
  EXPECT_THAT(summary(tx).inputs, IsEmpty());
  EXPECT_THAT(summary(tx).outputs, ElementsAre(Pair(5, keys::encode_transparent(Network::Regtest, address)),
                                               Pair(0, std::nullopt)));

  // A second input ends the coinbase case even though the null one stays, which is then listed
  // like any other. The first txid byte is printed last, hence "ab" at the end.
  tx.inputs.push_back({{.txid = {{0xab}}, .index = 3}});
  EXPECT_FALSE(summary(tx).coinbase);
  EXPECT_THAT(summary(tx).inputs,
              ElementsAre(Pair(std::string(64, '0'), 0xFFFFFFFF), Pair(std::string(62, '0') + "ab", 3)));
}

TEST(MemoText, ShowsOnlyTextAndCleansIt) {
  EXPECT_EQ(memo_text("610A1B62"), "a b");
  // These are 1024 digits, the full 512 bytes of a memo, and the zero padding is dropped. One more
  // byte, as in the last refused text below, is too long.
  EXPECT_EQ(memo_text("61" + std::string(1022, '0')), "a");
  for (const std::string& hex :
       std::vector<std::string>{"f6", "ff61", "61ff", "6", "zz", "61" + std::string(1024, '0')})
    EXPECT_EQ(memo_text(hex), std::nullopt) << hex;
}

}  // namespace
}  // namespace brimlet::sapling
