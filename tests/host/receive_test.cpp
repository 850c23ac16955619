/*
 * Checks the receiving addresses that the program hands out and the QR codes that come with them.
 * The codes are painted as pixels and read back with zbar, and the addresses are paid on the node
 * to show that the wallet finds the money. The fixture puts NU1 at block 5 and NU2 at block 1000,
 * so a test mines up to the height it needs. The last test writes a watch-only wallet file itself
 * and has the host open it.
 */
#include <zbar.h>

#include "src/qr.h"
#include "tests/host/road_test.h"
#include "wallet/protocol/prefixes.h"
#include "wallet/storage/envelope.h"
#include "wallet/storage/wallet_data.h"
#include "zcash/pools/keys.h"
#include "zcash/unified.h"

namespace {

using test::Json;
using testing::HasSubstr;

/// What a camera would read off the page.
std::string scan(const Json& payload) {
  constexpr unsigned PIXELS_A_MODULE = 3;
  const unsigned size = payload["size"];
  const std::string modules = payload["qr"];
  const unsigned side = size * PIXELS_A_MODULE;
  std::string pixels;
  // Each pixel takes the colour of its module, '1' being black. With size 29, pixel x = 10, y = 4
  // falls in row 1, column 3, at index 1 * 29 + 3 = 32. The division has to come before the
  // multiplication.
  for (unsigned y = 0; y < side; ++y)
    for (unsigned x = 0; x < side; ++x)
      pixels += modules.at(y / PIXELS_A_MODULE * size + x / PIXELS_A_MODULE) == '1' ? '\0' : '\xff';

  zbar::ImageScanner scanner;
  scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  // Y800 is one grey byte a pixel. The image refers to `pixels`, which must live until the scan is
  // done.
  zbar::Image image(side, side, "Y800", pixels.data(), pixels.size());
  return scanner.scan(image) == 1 ? image.symbol_begin()->get_data() : "";
}

TEST(Qr, HasAQuietZoneOfFourAndRefusesWhatNoCodeHolds) {
  const auto code = must(brimlet::qr::qr_payload("fourteen bytes"));
  // The smallest QR code has 21 modules a side, and a margin of 4 on both sides makes 29. The
  // first dark module is therefore at row 4, column 4, and the last four rows, from 25 on, are
  // light.
  ASSERT_EQ(code.size, 29U);
  EXPECT_EQ(code.qr.find('1'), 4 * code.size + 4);
  EXPECT_EQ(code.qr.substr(25 * code.size), std::string(4 * code.size, '0'));
  // Level L would still fit this into the smallest code.
  EXPECT_EQ(must(brimlet::qr::qr_payload("fourteen bytes!")).size, 33U);
  // The largest code holds 2331 bytes at level M, so this is one too many.
  EXPECT_THAT(brimlet::qr::qr_payload(std::string(2332, 'a')),
              FailsWith("QR encoding failed: data too long"));
}

class ReceiveRoad : public test::RoadTest {
 protected:
  ReceiveRoad() : RoadTest({.nu1 = 5, .nu2 = 1000, .height = 3}) { host_->restore_on(node_); }
};

TEST_F(ReceiveRoad, EveryAddressIsNewScansBackAndCanBePaid) {
  std::set<std::string> addresses;
  for (const char* command :
       {"receive_address", "receive_shielded_address", "receive_unified_address", "receive_new_address",
        "receive_new_shielded_address", "receive_new_unified_address"}) {
    const Json payload = host_->ok(command);
    EXPECT_EQ(payload["addr"], scan(payload)) << command;
    EXPECT_TRUE(addresses.insert(payload["addr"]).second) << command;
  }
  EXPECT_TRUE(addresses.contains(host_->address("receive_unified_address")));
  // Making a new unified address also changed the shielded one, so this is a seventh address. The
  // total and the history below count on seven payments of 1.
  EXPECT_TRUE(addresses.insert(host_->address("receive_shielded_address")).second);

  for (const std::string& address : addresses) node_.pay(address, 1);
  node_.mine();
  EXPECT_EQ(host_->synced_with(node_)["total"], "0.00000007 BLT");
  EXPECT_EQ(host_->ok("wallet_history")["rows"].size(), 7U);
}

TEST_F(ReceiveRoad, SaplingAddressesEndOneBlockBeforeNu2) {
  node_.mine_to_height(998);
  host_->synced_with(node_);
  const std::string with_sapling = host_->address("receive_unified_address");
  EXPECT_THAT(host_->call("receive_shielded_address"), Succeeds());

  // The node is now at 999, so the next block is NU2's. Sapling receivers stop here, which also
  // makes the unified address shorter.
  node_.mine();
  host_->synced_with(node_);
  EXPECT_LT(host_->address("receive_unified_address").size(), with_sapling.size());
  for (const char* command : {"receive_shielded_address", "receive_new_shielded_address"})
    EXPECT_THAT(host_->call(command),
                FailsWith(HasSubstr("from NU2 (block 1,000) every payment goes to Orchard")));
}

template <class Pool>
platform::Bytes some_viewing_key() {
  const auto key = must(zcash::SpendingKey<Pool>::from_seed(platform::Bytes(32, 1), 1)).full_viewing_key();
  return {key.bytes().begin(), key.bytes().end()};
}

TEST_F(ReceiveRoad, WatchOnlyWalletOpensOnlyWhenListedAndShowsTheSaplingHalfOfANewAddress) {
  using namespace brimlet;
  using zcash::unified::Typecode;
  const std::string key = must(zcash::unified::encode(
      prefixes_of(Network::Regtest).unified_fvk, {{Typecode::Sapling, some_viewing_key<zcash::Sapling>()},
                                                  {Typecode::Orchard, some_viewing_key<zcash::Orchard>()}}));
  const wallet::WalletData data{.network = Network::Regtest,
                                .rpc = node_.rpc_config(),
                                .watch_only = wallet::WatchOnlyData{SecretString(key), "ufvk"}};
  // The host must let go of its wallet before the file is replaced.
  host_->ok("lock_wallet");
  must(storage::write_encrypted(home_.wallet_file(), data.network, SecretString(test::TEST_PASSPHRASE),
                                must(wallet::serialize_wallet_data(data)).bytes()));
  EXPECT_EQ(must(host_->unlock()), false);
  const std::string older = host_->address("receive_new_shielded_address");
  host_->ok("receive_new_unified_address");
  EXPECT_NE(host_->address("receive_shielded_address"), older);

  // These settings hold nothing but the network. After the restart, the file and passphrase that
  // worked above are refused.
  test::write_text(home_.settings_file(), R"({"network":"Regtest"})");
  restart();
  EXPECT_THAT(host_->unlock(), FailsWith(HasSubstr("Watch-only wallet: there is no seed to show, and ")));
}

}  // namespace
