// The two shielded pools. `Sapling` and `Orchard` have the same member types and functions, so that code for
// both is one template over the pool. Everything here may be called from any thread.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "zcash/pools/keys.h"
#include "zcash/transaction.h"

namespace zcash {

using MemoBytes = ByteArray<MEMO_SIZE>;
/// The memo field that says "no memo" (ZIP 302).
constexpr MemoBytes NO_MEMO{0xF6};

struct SaplingNote {
  Address<Sapling> recipient;
  std::uint64_t value = 0;
  Bytes32 rseed{};
  bool before_zip212 = false;  ///< Then `rseed` is the commitment's randomness itself, a Jubjub scalar.

  friend bool operator==(const SaplingNote&, const SaplingNote&) = default;
};

struct OrchardNote {
  Address<Orchard> recipient;
  std::uint64_t value = 0;
  Bytes32 rho{};
  Bytes32 rseed{};

  friend bool operator==(const OrchardNote&, const OrchardNote&) = default;
};

/// What a new note is to be.
template <class Pool>
struct Payment {
  Address<Pool> recipient;
  std::uint64_t value = 0;
  MemoBytes memo = NO_MEMO;
  /// The key with which the payer can read the output back; without one, only the recipient can.
  std::optional<OutgoingViewingKey> ovk;
};

/// Where work in bulk runs: spread over the provers' thread pool, or on the calling thread alone.
enum class Threads : std::uint8_t { Pool, Caller };

/// What the pools have in common.
template <class Pool>
struct ShieldedPool {
  using Address = zcash::Address<Pool>;
  using IncomingViewingKey = zcash::IncomingViewingKey<Pool>;
  using FullViewingKey = zcash::FullViewingKey<Pool>;
  using SpendingKey = zcash::SpendingKey<Pool>;
  using Payment = zcash::Payment<Pool>;
  using Note = std::conditional_t<IS_SAPLING<Pool>, SaplingNote, OrchardNote>;
  using Bundle = std::conditional_t<IS_SAPLING<Pool>, SaplingBundle, OrchardBundle>;
  /// The part of a bundle that shows a nullifier.
  using Spend = std::conditional_t<IS_SAPLING<Pool>, SaplingSpend, OrchardAction>;
  /// The part of a bundle that holds an EncryptedNote.
  using Output = std::conditional_t<IS_SAPLING<Pool>, SaplingOutput, OrchardAction>;

  struct Plaintext {
    Note note;
    MemoBytes memo;
  };

  struct Decrypted : Plaintext {
    std::size_t output;  ///< The index of the output among those tried.
    std::size_t key;     ///< The index of the first key that opens it.
  };

  /// Whether `bytes` are a canonical element of the field that the pool's tree is made of.
  static bool is_node(const Bytes32& bytes);
  /// What stands in the tree where there is no note yet.
  static Bytes32 empty_leaf();
  /// The parent of two nodes that stand at `level`, leaves at 0. Both must pass `is_node`.
  static Bytes32 combine(std::size_t level, const Bytes32& left, const Bytes32& right);
  /// The parent of each pair in `nodes`: of the first and the second, then of the third and the fourth, and
  /// so on. Their number must be even. Hashed so, many pairs take less time than one after another: about
  /// half in Orchard, and a fifth less in Sapling.
  static std::vector<Bytes32> combine_pairs(std::size_t level, std::span<const Bytes32> nodes);

  /// Whether the parts form a note. Decrypted notes do; check any other before using it.
  static bool is_valid(const Note& note);
  /// cmu or cmx: the note's leaf in the tree.
  static Bytes32 commitment(const Note& note);
  /// `scope` is that of the note's recipient and `position` that of its leaf; Orchard depends on neither.
  static Bytes32 nullifier(const Note& note, const FullViewingKey& key, Scope scope, std::uint64_t position);

  /// Tries every output with every key, and returns those that open, in the outputs' order. Only a ZIP 212
  /// note that reproduces its output's commitment and ephemeral key opens; malformed outputs just do not.
  /// Pass hundreds of outputs at once: a small batch cannot keep the threads busy.
  static std::vector<Decrypted> decrypt(std::span<const IncomingViewingKey> keys,
                                        std::span<const Output* const> outputs,
                                        Threads threads = Threads::Pool);
  /// Reads an output back with the key of its payer.
  static std::optional<Plaintext> recover(const OutgoingViewingKey& key, const Output& output);

  /// An output for each payment, encrypted as in a real transaction but with zeros for proof and signature:
  /// enough to be scanned and later spent. An Orchard action gets a random nullifier.
  static std::vector<Output> unproven_outputs(std::span<const Payment> payments);

 private:
  friend Pool;
  ShieldedPool() = default;
};

struct Sapling : ShieldedPool<Sapling> {
  static constexpr std::string_view NAME = "Sapling";

  static const std::optional<Bundle>& bundle(const Transaction& tx) { return tx.sapling; }
  static std::span<const Spend> spends(const Bundle& bundle) { return bundle.spends; }
  static std::span<const Output> outputs(const Bundle& bundle) { return bundle.outputs; }
};

struct Orchard : ShieldedPool<Orchard> {
  static constexpr std::string_view NAME = "Orchard";

  static const std::optional<Bundle>& bundle(const Transaction& tx) { return tx.orchard; }
  static std::span<const Spend> spends(const Bundle& bundle) { return bundle.actions; }
  static std::span<const Output> outputs(const Bundle& bundle) { return bundle.actions; }

  /// The steps of `is_valid`, for telling which part of a note is wrong.
  static bool is_rho(const Bytes32& rho) { return is_node(rho); }
  static bool is_rseed(const Bytes32& rseed, const Bytes32& rho);
};

}  // namespace zcash
