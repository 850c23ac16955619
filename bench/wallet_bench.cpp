// What the wallet adds to the cost of a proof, and how its history grows.
#include <fmt/core.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/harness.h"
#include "platform/codec/hex.h"
#include "platform/crypto/random.h"
#include "tests/wallet/wallet/fixture.h"
#include "wallet/orchard_pool/address.h"
#include "wallet/protocol/branch.h"
#include "wallet/wallet/recipients.h"
#include "zcash/pools/bundle.h"

namespace bench {
namespace {

using namespace brimlet;
using zcash::Orchard;

// Two payments for the memory figures run before these timed ones, so the payer needs 5 + 2 = 7
// notes.
constexpr int PAYMENTS = 5;
constexpr int HISTORY_ROUNDS = 31;
constexpr std::size_t SHORT_HISTORY = 500;
constexpr std::size_t LONG_HISTORY = 5'000;

/// What building the key costs, in a child process: this one's first payment must still build it. Before any
/// thread starts, which makes the fork safe.
void measure_proving_key(Report& report) {
  struct Cost {
    double seconds = 0;
    double mib = 0;
  } cost;
  // After the fork the child fills its own copy of `cost`, so the figures have to come back
  // through this pipe.
  int channel[2];
  invariant(pipe(channel) == 0, "cannot open a pipe");
  const pid_t child = fork();
  invariant(child >= 0, "cannot fork");
  if (child == 0) {
    const double before = status_mib("VmRSS");
    const double peak = peak_mib_of([&] {
      cost.seconds = seconds_of([] { must(zcash::build_orchard_proving_key(consensus_id(Branch::Nu6_2))); });
    });
    cost.mib = peak - before;
    // _exit skips the exit handlers and stdio buffers copied from the parent, whose output could
    // otherwise appear twice. A short write becomes status 1.
    _exit(write(channel[1], &cost, sizeof cost) == sizeof cost ? 0 : 1);
  }
  // If the parent kept its own write end open, a child that died before writing would leave the
  // read below waiting for ever.
  close(channel[1]);
  const bool told = read(channel[0], &cost, sizeof cost) == sizeof cost;
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  invariant(told && status == 0, "the child that built the key failed");
  report.figure("Orchard proving key, built once a process",
                fmt::format("{:.2f} s, {:.0f} MiB above what the process held", cost.seconds, cost.mib));
}

/// An action costs the same to prove whether or not its spend is a dummy.
double seconds_to_prove_two_actions(std::uint32_t branch_id, const Orchard::Address& payee) {
  // Without real spends, the root of an empty tree serves as the anchor. Two outputs match a
  // payment's recipient and change, and building the bundle stays outside the timing.
  auto bundle =
      must(zcash::BundleBuilder<Orchard>::create(branch_id, zcash::CommitmentTree<Orchard>().root()));
  for (int output = 0; output < 2; ++output) must(bundle.add_output({payee, 1}));
  return seconds_of([&] { must(bundle.prove()); });
}

void measure_payment(Report& report) {
  test::Computer computer;
  test::TestNode node({.nu1 = 1, .nu2 = 1});
  wallet::Wallet payer = computer.wallet(test::ALICE_PHRASE, node);
  for (int note = 0; note < PAYMENTS + 2; ++note) node.pay(must(payer.unified_address()).address, 1'000'000);
  node.mine();
  must(payer.sync());
  payer.sync_before_send = false;

  const std::string to = must(computer.wallet(test::BOB_PHRASE, node).unified_address()).address;
  const auto payee = must(orchard_pool::decode_unified(Network::Regtest, to))->orchard.value();
  // One note pays the recipient and the change.
  const auto seconds_to_pay = [&] {
    // The preview is made before the clock starts, so the time covers signing alone, while the
    // memory peaks below wrap the whole lambda.
    const wallet::Preview preview = must(payer.preview_send_shielded(to, 300'000, "a memo"));
    return seconds_of([&] { must(payer.sign_send(preview)); });
  };

  // The first payment of a process also builds the proving key.
  const double first_peak = peak_mib_of(seconds_to_pay);
  const double later_peak = peak_mib_of(seconds_to_pay);
  std::vector<double> payments, proofs;
  for (int round = 0; round < PAYMENTS; ++round) {
    // Payments and proofs alternate, so that a machine that slows down during the run burdens both
    // medians.
    payments.push_back(seconds_to_pay());
    proofs.push_back(seconds_to_prove_two_actions(node.next_branch_id(), payee));
  }
  report.at_most("Orchard payment against its bare proof", median(payments) / median(proofs), 1.25,
                 fmt::format("{:.2f} s against {:.2f} s", median(payments), median(proofs)));
  report.figure("peak memory of a two-action payment",
                fmt::format("{:.0f} MiB, the first of a process {:.0f} MiB", later_peak, first_peak));
}

/// Each transaction brings a note with a memo and spends the note of the one before.
wallet::WalletData wallet_with_history(std::size_t transactions) {
  wallet::WalletData data;
  auto& notes = data.sapling.emplace().tip.emplace().orchard_notes;
  for (std::uint32_t height = 1; height <= transactions; ++height) {
    const std::string txid = platform::to_hex(platform::random_bytes<32>());
    data.sapling->txs[txid] = {.txid = txid, .height = height, .time = height, .sent_to = {{"a payee", 1}}};
    // This must come before the new note is added, or a note would be spent by the transaction
    // that brings it. After 500 transactions, 499 notes are spent and the last is not.
    if (!notes.empty()) notes.back().spent_in = txid;
    notes.push_back(
        {.txid = txid, .height = height, .value = height, .memo = must(wallet::memo_hex("a memo"))});
  }
  return data;
}

double seconds_to_list(const wallet::WalletData& data) {
  // The limit is the full count, since a shortened list would hide how the cost grows.
  const std::size_t all = data.sapling->txs.size();
  return seconds_of(
      [&] { invariant(wallet::history_of(data, {}, 0, all).size() == all, "entries are missing"); });
}

void measure_history(Report& report) {
  const wallet::WalletData few = wallet_with_history(SHORT_HISTORY);
  const wallet::WalletData many = wallet_with_history(LONG_HISTORY);
  std::vector<double> short_runs, long_runs;
  for (int round = 0; round < HISTORY_ROUNDS; ++round) {
    short_runs.push_back(seconds_to_list(few));
    long_runs.push_back(seconds_to_list(many));
  }
  // Ten times the transactions should take about ten times as long. Sorting alone would give 10 ×
  // ln 5000 / ln 500, about 13.7, which still passes, while quadratic growth would give 100.
  report.at_most(
      "history of 5,000 transactions against 500", median(long_runs) / median(short_runs), 15,
      fmt::format("{:.1f} ms against {:.1f} ms", median(long_runs) * 1e3, median(short_runs) * 1e3));
}

}  // namespace

void run(Report& report) {
  // This has to come first: measure_payment builds the key in this process, and a child forked
  // afterwards would start with that memory already held.
  measure_proving_key(report);
  measure_payment(report);
  measure_history(report);
}

}  // namespace bench
