// The eras, and the recipients that each accepts.
#include "tests/support/results.h"
#include "wallet/keys/transparent.h"
#include "wallet/orchard_pool/address.h"
#include "wallet/sapling/address.h"
#include "wallet/wallet/recipients.h"
#include "zcash/unified.h"

namespace brimlet::wallet {
namespace {

using enum Network;
using Kind = Recipient::Kind;
using testing::HasSubstr;
using testing::StartsWith;

// Each pair stands on the two sides of a Testnet upgrade. Transparent payments end and Orchard
// ones begin at 16529, and Sapling payments end at 52063.
constexpr Era BEFORE_NU1{Testnet, 16'528};
constexpr Era AT_NU1{Testnet, 16'529};
constexpr Era BEFORE_NU2{Testnet, 52'062};
constexpr Era AT_NU2{Testnet, 52'063};

TEST(Era, RefusalsNameTheNetworksAddressesAndHeights) {
  const Era mainnet{Mainnet, 1};
  // Regtest has no fixed upgrade heights. This case relies on none being set in the process, so
  // that the refusal has no block number to give.
  const Era unscheduled{Regtest, 500};
  const std::pair<WalletError, std::string_view> cases[] = {
      {AT_NU1.transparent_refusal("X"),
       "X is a transparent address. Brimlet payments are shielded: transparent addresses (nm…) only receive "
       "mined coins. Pay a unified (nutest1…) or Sapling (ntestsapling1…) address instead. To spend mined "
       "coins, shield them first."},
      {mainnet.transparent_refusal("X"),
       "X is a transparent address. Brimlet payments are shielded: transparent addresses (N1…) only receive "
       "mined coins. Pay a unified address (nu1…) instead. To spend mined coins, shield them first."},
      {AT_NU2.sapling_refusal("X"),
       "X has no Orchard receiver. Brimlet Testnet is Orchard only from block 52063 (NU2): no transaction "
       "can pay a Sapling address. Ask for a unified address (nutest1…) instead."},
      {mainnet.no_sapling_addresses_refusal(),
       "Brimlet Mainnet is Orchard only and has no Sapling addresses: give payers the unified address (nu1…) "
       "instead"},
      {unscheduled.orchard_start_refusal("X"),
       "refused: X: Orchard payments start at NU1, which this Regtest node does not schedule (the network "
       "upgrade NU1). Until then pay a Sapling address, or a unified address that has a Sapling receiver."},
  };
  for (const auto& [refusal, text] : cases) EXPECT_EQ(refusal.fmt(), text);
}

// An expiry is normally 40 blocks after the era's height, but it is cut to the last block in which
// the pool can still be paid. Once that block has passed, there is no expiry to give and the plan
// is refused.
TEST(Era, NoPaymentOutlivesThePoolThatItPays) {
  const auto paying = [](Kind kind) {
    return shield::ShieldedPlan{.recipient = Recipient{kind}, .amount = 100};
  };
  EXPECT_EQ(must(Era{Testnet, 52'000}.plan_expiry(paying(Kind::Sapling))), 52'040);
  // 52030 + 40 would be 52070, beyond the start of NU2 at 52063, so the expiry is cut to 52062.
  EXPECT_EQ(must(Era{Testnet, 52'030}.plan_expiry(paying(Kind::Sapling))), 52'062);
  EXPECT_THAT(AT_NU2.plan_expiry(paying(Kind::Sapling)),
              FailsWith(StartsWith("this payment spends or creates a Sapling note")));
  EXPECT_EQ(must(AT_NU2.plan_expiry(paying(Kind::Orchard))), 52'103);

  // 16528 is the last block for transparent payments, so nothing of the usual 40 blocks is left.
  EXPECT_EQ(must(BEFORE_NU1.plan_expiry(paying(Kind::Transparent))), 16'528);
  EXPECT_THAT(AT_NU1.plan_expiry(paying(Kind::Transparent)),
              FailsWith(StartsWith("this payment is a transparent")));
  // The era itself still allows transparent payments here. It is the height passed in, the first
  // block of NU1, that gets the refusal.
  EXPECT_THAT(BEFORE_NU1.transparent_expiry(16'529), FailsWith(StartsWith("this payment is a transparent")));
}

// The fixed seed gives the same address on each call. The fixture relies on this: the Sapling
// receiver inside `both` and `wrapped_sapling` is the very address in `sapling`, so the tables can
// compare them as text.
template <class Pool>
zcash::Address<Pool> some_address() {
  return must(zcash::SpendingKey<Pool>::from_seed(Bytes(32, 1), 1)).full_viewing_key().change_address();
}

class Recipients : public testing::Test {
 protected:
  // Runs the two steps a payment goes through, first reading what was typed and then choosing a
  // receiver for the era. An error of the first step is returned at once, so a refusal in the
  // tables may come from either.
  static Result<Recipient> payable(const Era& era, const std::string& typed, const std::string& memo) {
    return choose_receiver(era, TRY(resolve_recipient(era, typed, memo)));
  }
  static std::string container(std::vector<zcash::unified::Item> items) {
    return must(zcash::unified::encode("nutest", std::move(items)));
  }

  using Typecode = zcash::unified::Typecode;
  static constexpr Typecode UNKNOWN{77};
  const std::string transparent = keys::encode_p2pkh(Testnet, {});
  const std::string sapling = sapling::encode_address(Testnet, some_address<zcash::Sapling>());
  const std::string orchard_only =
      must(orchard_pool::encode_unified(Testnet, some_address<zcash::Orchard>()));
  const std::string both = must(
      orchard_pool::encode_unified(Testnet, some_address<zcash::Orchard>(), some_address<zcash::Sapling>()));
  const std::string wrapped_sapling =
      container({{Typecode::Sapling, some_address<zcash::Sapling>().bytes()}});
  // The 20 bytes are the same hash as in `transparent`, so unwrapping must give exactly that
  // address. The item of unknown type beside it must not get in the way.
  const std::string wrapped_transparent = container({{Typecode::P2pkh, Bytes(20)}, {UNKNOWN, Bytes(40)}});
  const std::string unknown_only = container({{UNKNOWN, Bytes(40)}});
};

TEST_F(Recipients, ArePaidInTheNewestPoolThatIsOpen) {
  // A memo is 512 bytes, written as 1024 hex digits: "hi" is 6869, and 1020 zeros fill the rest.
  const std::string hi = "6869" + std::string(1020, '0');
  // An empty memo to a shielded recipient is not all zeros: it starts with the byte f6. A
  // transparent recipient has no memo at all.
  const std::string none = "f6" + std::string(1022, '0');
  // `both` is paid in Sapling before NU1 and in Orchard from then on. The Sapling result holds the
  // bare Sapling address, the Orchard result the whole unified one. White space around the typed
  // text is dropped, and 512 letters w (hex 77) fill a memo exactly.
  const struct {
    Era era;
    std::string typed, memo;
    Recipient paid;
  } cases[] = {
      {BEFORE_NU1, " " + transparent + "\n", "", {Kind::Transparent, transparent}},
      {BEFORE_NU1, wrapped_transparent, "", {Kind::Transparent, transparent}},
      {BEFORE_NU1, both, "hi", {Kind::Sapling, sapling, hi}},
      {AT_NU1, both, "hi", {Kind::Orchard, both, hi}},
      {BEFORE_NU2, sapling, "", {Kind::Sapling, sapling, none}},
      {BEFORE_NU2, wrapped_sapling, "hi", {Kind::Sapling, sapling, hi}},
      {AT_NU2,
       "\t" + orchard_only,
       std::string(512, 'w'),
       {Kind::Orchard, orchard_only, std::string(1024, '7')}},
  };
  for (const auto& [era, typed, memo, paid] : cases)
    EXPECT_EQ(must(payable(era, typed, memo)), paid) << typed;
}

TEST_F(Recipients, ThatCannotBePaidAreRefused) {
  // The first row has a memo as well, but the refusal of the era comes before that of the memo. In
  // the memo of 511 letters the final é takes two bytes in UTF-8, so it has 512 characters but 513
  // bytes, one too many.
  const struct {
    Era era;
    std::string typed, memo, refusal;
  } cases[] = {
      {AT_NU1, transparent, "hi", transparent + " is a transparent address"},
      {AT_NU1, wrapped_transparent, "", wrapped_transparent + " is a transparent address"},
      {AT_NU2, sapling, "", sapling + " has no Orchard receiver"},
      {AT_NU2, wrapped_sapling, "", wrapped_sapling + " has no Orchard receiver"},
      {BEFORE_NU1, orchard_only, "", orchard_only + ": Orchard payments start at block 16529"},
      {BEFORE_NU1, transparent, "hi",
       "invalid address: a memo needs a shielded (Sapling or unified) recipient"},
      {BEFORE_NU1, wrapped_transparent, "hi", "invalid address: a memo needs a shielded recipient"},
      {BEFORE_NU1, unknown_only, "", unknown_only + " has no receiver this wallet can pay"},
      {AT_NU1, both, std::string(511, 'w') + "é", "invalid amount: memo is longer than 512 bytes"},
      {{Mainnet, 1}, both, "", "but this wallet is on Mainnet"},
      {AT_NU1, "nonsense", "", "invalid address"},
  };
  for (const auto& [era, typed, memo, refusal] : cases)
    EXPECT_THAT(payable(era, typed, memo), FailsWith(HasSubstr(refusal)));
}

}  // namespace
}  // namespace brimlet::wallet
