// A wallet grown as a heavy user's grows over years: N Orchard notes, N/4 Sapling notes and N/4 transparent
// coins, each its own payment, and then 22 more blocks, so that every checkpoint holds all the notes. Each
// line compares the wallet at 4,000 Orchard notes with the same steps at 1,000, with the file's size, or with
// the floor: what the same libraries take, without the wallet, to encrypt, encode, write and sync as many
// bytes as the body (a save), or to read, decode and decrypt them (an unlock).
//
// The node runs in this process, so the wallet's memory is what the process holds above what it holds with
// the wallet closed.
#include <fmt/core.h>
#include <malloc.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "bench/harness.h"
#include "platform/codec/base64.h"
#include "platform/crypto/aead.h"
#include "platform/crypto/random.h"
#include "tests/wallet/wallet/fixture.h"
#include "wallet/orchard_pool/address.h"
#include "wallet/storage/envelope.h"
#include "wallet/storage/key_ahead.h"
#include "zcash/pools/bundle.h"

namespace bench {
namespace {

using namespace brimlet;
using namespace std::chrono_literals;
using wallet::Wallet;

constexpr std::size_t SMALL = 1'000;
constexpr std::size_t LARGE = 4'000;
constexpr std::size_t PAYMENTS_IN_BLOCK = 500;
constexpr std::uint32_t SETTLING_BLOCKS = 22;
constexpr std::uint64_t NOTE_ZATS = 1'000'000;
constexpr int REPEATS = 3;
/// An idle pass takes about a millisecond, which the load of the machine can swing: the median of many.
constexpr int IDLE_PASSES = 301;
constexpr auto COMMAND_PAUSE = 5ms;
constexpr auto PASS_BUDGET = 3s;

/// The written costs of the key, which an unlock derives and a save has derived ahead.
storage::KdfParams written_kdf() { return {"argon2id", 64 * 1024, 3, 1, "AAAAAAAAAAAAAAAAAAAAAA=="}; }

struct Figures {
  double file_mib = 0;
  double body_mib = 0;
  double grow_s = 0;
  double save_s = 0;
  double save_floor_s = 0;
  double unlock_s = 0;
  double unlock_floor_s = 0;
  double idle_pass_s = 0;
  double payment_pass_s = 0;
  double longest_wait_s = 0;
  double in_use_mib = 0;
  double peak_mib = 0;  ///< Above the process without the wallet, over a save, an unlock and a pass.
  double confirm_s = 0;
  double proof_s = 0;
};

double mib(std::uintmax_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

double resident_mib() {
  malloc_trim(0);
  return status_mib("VmRSS");
}

/// The wallet and the node, with the lock that the program's sync loop and its commands share.
class Grown {
 public:
  Grown() : node_({.nu1 = 1, .nu2 = 1}) {
    std::optional<Wallet> wallet = computer_.wallet(test::ALICE_PHRASE, node_);
    path_ = wallet->path();
    orchard_ = must(wallet->unified_address()).address;
    sapling_ = must(wallet->sapling_address()).address;
    transparent_ = must(wallet->receive_address()).address;
    wallet_ = std::move(wallet);
    wallet_->sync_before_send = false;
  }

  /// Pays up to `orchard` Orchard notes, a quarter as many Sapling notes and as many transparent coins.
  void grow_to(std::size_t orchard) {
    std::vector<const std::string*> payees;
    for (; orchard_notes_ < orchard; ++orchard_notes_) {
      payees.push_back(&orchard_);
      if (orchard_notes_ % 4 == 0) payees.insert(payees.end(), {&sapling_, &transparent_});
    }
    for (std::size_t paid = 0; paid < payees.size(); ++paid) {
      node_.pay(*payees[paid], NOTE_ZATS);
      if ((paid + 1) % PAYMENTS_IN_BLOCK == 0) node_.mine();
    }
    node_.mine(SETTLING_BLOCKS);
    must(wallet_->sync());
  }

  /// A pass as the program's sync loop runs it, with the wallet's lock held only where it is there: it
  /// writes its save between two holds.
  void pass() {
    std::optional<sync::SyncJob> job;
    {
      const std::scoped_lock held(lock_);
      job = must(wallet_->begin_sync());
    }
    sync::SyncOutcome outcome = std::move(*job).run(PASS_BUDGET, computer_.clock);
    wallet::PendingSave save;
    {
      const std::scoped_lock held(lock_);
      must(wallet_->finish_sync(std::move(outcome), save));
    }
    must(std::move(save).write());
    const std::scoped_lock held(lock_);
    std::ignore = wallet_->local_balance();  // What the loop then shows.
  }

  /// A pass that brings one new payment, while a command is sent every few milliseconds from its start on.
  /// Answers the pass's time and the longest that a command waited.
  std::pair<double, double> pass_with_payment() {
    node_.pay(orchard_, NOTE_ZATS);
    node_.mine();
    std::atomic<bool> done = false;
    double longest = 0;
    std::thread commands([&] {
      while (!done) {
        longest = std::max(longest, seconds_of([&] {
                             const std::scoped_lock held(lock_);
                             must(wallet_->current_addresses());
                           }));
        std::this_thread::sleep_for(COMMAND_PAUSE);
      }
    });
    const double seconds = seconds_of([&] { pass(); });
    done = true;
    commands.join();
    return {seconds, longest};
  }

  void close() { wallet_.reset(); }
  void unlock() {
    wallet_ = must(computer_.open(path_));
    wallet_->sync_before_send = false;
  }

  Wallet& wallet() { return *wallet_; }
  test::TestNode& node() { return node_; }
  const Path& path() const { return path_; }
  test::Computer& computer() { return computer_; }

 private:
  test::Computer computer_;
  test::TestNode node_;
  std::optional<Wallet> wallet_;
  std::mutex lock_;
  Path path_;
  std::string orchard_, sapling_, transparent_;
  std::size_t orchard_notes_ = 0;
};

/// The floor of a save and of an unlock, of a body of `bytes` bytes, with a file beside the wallet's.
std::pair<double, double> floors(std::size_t bytes, const Path& beside) {
  const Path path = platform::with_suffix(beside, ".floor");
  const platform::AeadKey key = must(storage::derive_wallet_key(SecretString("a passphrase"), written_kdf()));
  const platform::AeadNonce nonce = platform::random_bytes<sizeof(platform::AeadNonce)>();
  std::vector<double> saves, unlocks;
  for (int round = 0; round < REPEATS; ++round) {
    SecretBytes body(bytes);
    std::ranges::fill(body, std::uint8_t{'7'});
    saves.push_back(seconds_of([&] {
      const Bytes sealed = platform::aead_encrypt(key, nonce, body, {}).value();
      const std::string text = platform::to_base64(sealed);
      invariant(platform::replace_file(path, platform::bytes_of(text)).has_value(), "cannot write");
    }));
    body = {};
    unlocks.push_back(seconds_of([&] {
      const platform::AeadKey derived =
          must(storage::derive_wallet_key(SecretString("a passphrase"), written_kdf()));
      const Bytes text = must(platform::read_file(path));
      const Bytes sealed = platform::from_base64(platform::text_of(text)).value();
      invariant(platform::aead_decrypt(derived, nonce, sealed, {}).has_value(), "cannot decrypt");
    }));
  }
  std::filesystem::remove(path);
  return {median(saves), median(unlocks)};
}

double seconds_to_prove_two_actions(std::uint32_t branch_id, const std::string& to) {
  const auto payee = must(orchard_pool::decode_unified(Network::Regtest, to))->orchard.value();
  auto bundle = must(zcash::BundleBuilder<zcash::Orchard>::create(
      branch_id, zcash::CommitmentTree<zcash::Orchard>().root()));
  for (int output = 0; output < 2; ++output) must(bundle.add_output({payee, 1}));
  return seconds_of([&] { must(bundle.prove()); });
}

/// A payment as `send_confirm` makes it: signed, broadcast and its record staged, which the program writes
/// once it has answered.
std::pair<double, double> seconds_to_confirm(Grown& grown, const std::string& to) {
  Wallet& wallet = grown.wallet();
  const double proof = seconds_to_prove_two_actions(grown.node().next_branch_id(), to);
  const wallet::Preview preview = must(wallet.preview_send_shielded(to, NOTE_ZATS / 2, "a memo"));
  wallet::PendingSave record;
  const double confirm = seconds_of([&] {
    const wallet::SignedTransaction transaction = must(wallet.sign_send(preview));
    const Result<std::string> txid = transaction.send(wallet.data().rpc, grown.computer().clock);
    must(txid);
    must(wallet.record_broadcast(transaction, txid, record));
  });
  must(std::move(record).write());
  grown.node().mine();
  grown.pass();
  return {confirm, proof};
}

Figures measure(Grown& grown, std::size_t orchard, const std::string& payee) {
  Figures figures;
  figures.grow_s = seconds_of([&] { grown.grow_to(orchard); });
  Wallet& wallet = grown.wallet();
  const std::size_t body_bytes = must(wallet::serialize_wallet_data(wallet.data())).size();
  figures.body_mib = mib(body_bytes);
  std::tie(figures.save_floor_s, figures.unlock_floor_s) = floors(body_bytes, grown.path());

  std::vector<double> idle;
  for (int round = 0; round < IDLE_PASSES; ++round) idle.push_back(seconds_of([&] { grown.pass(); }));
  figures.idle_pass_s = median(idle);

  grown.close();
  const double without = resident_mib();
  std::vector<double> unlocks, saves, passes, waits;
  double peak = 0;
  for (int round = 0; round < REPEATS; ++round) {
    grown.close();
    peak = std::max(peak, peak_mib_of([&] { unlocks.push_back(seconds_of([&] { grown.unlock(); })); }));
  }
  figures.in_use_mib = resident_mib() - without;
  for (int round = 0; round < REPEATS; ++round) {
    peak = std::max(peak, peak_mib_of([&] {
                      saves.push_back(seconds_of([&] { must(grown.wallet().new_receive_address()); }));
                    }));
    peak = std::max(peak, peak_mib_of([&] {
                      const auto [seconds, longest] = grown.pass_with_payment();
                      passes.push_back(seconds);
                      waits.push_back(longest);
                    }));
  }
  figures.file_mib = mib(std::filesystem::file_size(grown.path()));
  figures.peak_mib = peak - without;
  figures.unlock_s = median(unlocks);
  figures.save_s = median(saves);
  figures.payment_pass_s = median(passes);
  figures.longest_wait_s = *std::ranges::max_element(waits);
  std::tie(figures.confirm_s, figures.proof_s) = seconds_to_confirm(grown, payee);
  return figures;
}

void report_size(Report& report, std::size_t orchard, const Figures& f) {
  report.figure(
      fmt::format("wallet of {} Orchard notes", orchard),
      fmt::format(
          "file {:.0f} MiB, body {:.0f} MiB, grown in {:.0f} s; save {:.2f} s (floor {:.2f} s), unlock "
          "{:.2f} s (floor {:.2f} s), idle pass {:.2f} ms, pass with a payment {:.2f} s, longest command "
          "wait {:.3f} s, memory in use {:.0f} MiB, peak {:.0f} MiB, send_confirm {:.2f} s (proof {:.2f} "
          "s)",
          f.file_mib, f.body_mib, f.grow_s, f.save_s, f.save_floor_s, f.unlock_s, f.unlock_floor_s,
          f.idle_pass_s * 1e3, f.payment_pass_s, f.longest_wait_s, f.in_use_mib, f.peak_mib, f.confirm_s,
          f.proof_s));
}

}  // namespace

void run(Report& report) {
  Grown grown;
  // The first proof of a process also builds the proving key, which the program does ahead.
  std::ignore = seconds_to_prove_two_actions(grown.node().next_branch_id(),
                                             must(grown.wallet().unified_address()).address);
  const std::string payee =
      must(grown.computer().wallet(test::BOB_PHRASE, grown.node()).unified_address()).address;
  const Figures small = measure(grown, SMALL, payee);
  report_size(report, SMALL, small);
  const Figures large = measure(grown, LARGE, payee);
  report_size(report, LARGE, large);

  report.at_most("longest wait of a command during a pass with a payment, against a save's floor",
                 large.longest_wait_s / large.save_floor_s, 0.4,
                 fmt::format("{:.3f} s against {:.2f} s; at 1,000 notes {:.3f} s", large.longest_wait_s,
                             large.save_floor_s, small.longest_wait_s));
  report.at_most("save against its floor", large.save_s / large.save_floor_s, 2,
                 fmt::format("{:.2f} s against {:.2f} s; at 1,000 notes {:.2f}", large.save_s,
                             large.save_floor_s, small.save_s / small.save_floor_s));
  report.at_most("unlock against its floor", large.unlock_s / large.unlock_floor_s, 2,
                 fmt::format("{:.2f} s against {:.2f} s; at 1,000 notes {:.2f}", large.unlock_s,
                             large.unlock_floor_s, small.unlock_s / small.unlock_floor_s));
  report.at_most("memory in use against the file", large.in_use_mib / large.file_mib, 1.5,
                 fmt::format("{:.0f} MiB against {:.0f} MiB; at 1,000 notes {:.2f}", large.in_use_mib,
                             large.file_mib, small.in_use_mib / small.file_mib));
  report.at_most("peak of a save, an unlock or a pass with a payment, against the file",
                 large.peak_mib / large.file_mib, 2.5,
                 fmt::format("{:.0f} MiB against {:.0f} MiB; at 1,000 notes {:.2f}", large.peak_mib,
                             large.file_mib, small.peak_mib / small.file_mib));
  report.at_most(
      "idle pass at 4,000 notes against 1,000", large.idle_pass_s / small.idle_pass_s, 1.5,
      fmt::format("{:.2f} ms against {:.2f} ms", large.idle_pass_s * 1e3, small.idle_pass_s * 1e3));
  report.at_most(
      "send_confirm against its proof and a save's floor",
      large.confirm_s / (large.proof_s + large.save_floor_s), 1,
      fmt::format("{:.2f} s against {:.2f} s and {:.2f} s; at 1,000 notes {:.2f}", large.confirm_s,
                  large.proof_s, large.save_floor_s, small.confirm_s / (small.proof_s + small.save_floor_s)));
}

}  // namespace bench
