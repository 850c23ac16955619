/*
 * Builds one Regtest chain and the wallet it pays, once a process, and gives inputs the same
 * starting point. The constructor syncs the wallet twice and keeps its records from before the
 * first pass and after the second. For an input, open clears the node's faults and requests and
 * writes the chosen records to a file, and exercise then runs a pass and the previews on that
 * wallet. The node, the activation heights and the last file are shared, so inputs must run one
 * after another.
 */
#include "fuzz/scene.h"

#include "fuzz/confinement.h"
#include "fuzz/target.h"
#include "wallet/params.h"
#include "wallet/protocol/prefixes.h"
#include "zcash/unified.h"

namespace fuzz {

using namespace brimlet;
using wallet::Wallet;

namespace {

constexpr std::uint32_t BIRTHDAY = 2;
constexpr std::uint32_t NU1_HEIGHT = 4;
constexpr std::uint64_t PAYMENT_ZATS = 100'000;

// A refused preview is a fair outcome and passes. The sum is taken in 128 bits so that it cannot
// wrap: 50,000 to pay, 10,000 fee and 40,000 change must equal an input of 100,000.
void check_preview(const Result<wallet::Preview>& preview) {
  if (!preview) return;
  invariant(platform::Uint128{preview->amount} + preview->fee + preview->change == preview->input_value,
            "a preview pays out what it spends");
}

}  // namespace

Scene& Scene::get() {
  static Scene scene;
  return scene;
}

Scene::Scene()
    : node({.nu1 = NU1_HEIGHT}), fresh(test::new_wallet_data(test::ALICE_PHRASE, Network::Regtest)) {
  // Until this call connections lead to a closed port, so it has to precede the first pass.
  connect_only_to(node.port());
  fresh.rpc = node.rpc_config(rpc::NodeMode::Custom);
  fresh.sapling->restart_at(BIRTHDAY);

  Wallet wallet = computer.wallet(fresh);
  keys = must(wallet.begin_sync()).keys;
  transparent_address = must(wallet.receive_address()).address;
  sapling_address = must(wallet.sapling_address()).address;
  node.mine(1, must(wallet.import_wif(test::FOREIGN_WIF, "paper")).address);
  node.fund(transparent_address, PAYMENT_ZATS);
  node.fund(sapling_address, PAYMENT_ZATS, "rent");
  must(wallet.sync());
  unified_address = must(wallet.unified_address()).address;
  node.fund(unified_address, PAYMENT_ZATS, "für dich");
  node.mine();
  must(wallet.sync());

  used = wallet.data();
  used.rpc = node.rpc_config();
  auto& history = used.sapling->history;
  history.erase(history.begin(), history.end() - 1);  // Keeps the seeds small.
  used.pending.push_back({.txid = zcash::TxId{}.fmt(),
                          .inputs = {zcash::TxId{{1}}.fmt() + ":0"},
                          .to = unified_address,
                          .amount = PAYMENT_ZATS,
                          .expiry_height = node.height() + params::EXPIRY_DELTA,
                          .raw_hex = "00"});
  // Forking after `used` was copied leaves its records on the abandoned block, so its next pass
  // meets a reorganisation.
  node.fork(1, 2);
}

Result<Wallet> Scene::open(const wallet::WalletData& data) {
  node.clear_faults();
  node.clear_requests();
  // These heights are globals and outlive a wallet, so they are set again for each one opened.
  params::regtest_nu1_height = NU1_HEIGHT;
  params::regtest_nu2_height = 0;
  // On the first call the path is empty and nothing is removed.
  std::filesystem::remove_all(last_file_.parent_path());
  last_file_ = computer.write(data);
  return computer.open(last_file_);
}

void Scene::exercise(Wallet& wallet) {
  // The node may be lying, so a pass that fails is no finding. The file must match the memory
  // either way.
  if (auto job = wallet.begin_sync())
    std::ignore = wallet.finish_sync(std::move(*job).run(std::nullopt, computer.clock));
  invariant(computer.read(wallet.path()).sapling == wallet.data().sapling, "a pass saves its scan");

  wallet.local_balance();
  wallet.local_history(std::numeric_limits<std::size_t>::max());
  std::ignore = wallet.current_addresses();
  wallet.sync_before_send = false;
  check_preview(wallet.preview_send_memo(unified_address, PAYMENT_ZATS / 2, ""));
  check_preview(wallet.preview_send_shielded(unified_address, PAYMENT_ZATS / 2, "memo"));
  check_preview(wallet.preview_sweep(unified_address));
  check_preview(wallet.shield_impl(std::nullopt));
  check_preview(wallet.preview_move_to_orchard());
}

std::string viewing_key_text(bool full) {
  using zcash::unified::Typecode;
  const viewkey::ViewingKeys& keys = Scene::get().keys;
  const Prefixes& prefixes = prefixes_of(Network::Regtest);
  const auto encode = [](std::string_view prefix, const auto& sapling, const auto& orchard) {
    return must(zcash::unified::encode(
        prefix, {{Typecode::Sapling, sapling.bytes()}, {Typecode::Orchard, orchard.bytes()}}));
  };
  return full
             ? encode(prefixes.unified_fvk, *keys.sapling.full(), *keys.orchard.full())
             : encode(prefixes.unified_ivk, keys.sapling_ivks().front().key, keys.orchard_ivks().front().key);
}

}  // namespace fuzz
