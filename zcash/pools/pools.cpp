/*
 * Answers questions about nodes, notes and outputs by turning them into the crate's types, calling
 * it, and turning the result back. Functions that test their input report the crate's failure as
 * false. The others go through `expect`, which panics, so their arguments must have been tested
 * before. Nothing is kept here between calls, and one template serves both pools, with `POOL`
 * telling the crate which is meant.
 */
#include "zcash/pools/pools.h"

#include <cstring>

#include "zcash/pools/bridge.h"

namespace zcash {

using namespace bridge;

namespace {

// Wraps the recipient without a check, as it comes from the crate. `before_zip212` keeps its
// default of false, and only Orchard's note has a `rho` to fill.
template <class Pool>
typename Pool::Plaintext plaintext_of(const ffi::Opened& opened) {
  const ffi::Note& raw = opened.note;
  // Only ZIP 212 notes are ever opened.
  typename Pool::Note note{
      .recipient = Access::make<Address<Pool>>(raw.recipient), .value = raw.value, .rseed = raw.rseed};
  if constexpr (!IS_SAPLING<Pool>) note.rho = raw.rho;
  return {note, opened.memo};
}

}  // namespace

template <class Pool>
bool ShieldedPool<Pool>::is_node(const Bytes32& bytes) {
  return attempt([&] { ffi::check_node(POOL<Pool>, bytes); }).has_value();
}

template <class Pool>
Bytes32 ShieldedPool<Pool>::empty_leaf() {
  return expect([] { return ffi::empty_leaf(POOL<Pool>); });
}

template <class Pool>
Bytes32 ShieldedPool<Pool>::combine(std::size_t level, const Bytes32& left, const Bytes32& right) {
  // The parent of two nodes at TREE_DEPTH - 1 is the root, so that is the last level with anything
  // to combine.
  invariant(level < TREE_DEPTH, "a node above the root");
  return expect([&] { return ffi::combine(POOL<Pool>, static_cast<std::uint8_t>(level), left, right); });
}

template <class Pool>
std::vector<Bytes32> ShieldedPool<Pool>::combine_pairs(std::size_t level, std::span<const Bytes32> nodes) {
  invariant(level < TREE_DEPTH, "a node above the root");
  if (nodes.empty()) return {};
  // The nodes are handed over as one run of bytes without copying, which would go wrong if the
  // type had padding.
  static_assert(sizeof(Bytes32) == 32, "nodes lie one after another");
  const auto parents = expect([&] {
    return ffi::combine_pairs(
        POOL<Pool>, static_cast<std::uint8_t>(level),
        slice({reinterpret_cast<const std::uint8_t*>(nodes.data()), nodes.size_bytes()}));
  });
  // The parents come back as one run of bytes too: 4 nodes go in as 128 bytes, and 64 bytes return
  // as 2 parents.
  std::vector<Bytes32> result(parents.size() / sizeof(Bytes32));
  std::memcpy(result.data(), parents.data(), parents.size());
  return result;
}

template <class Pool>
bool ShieldedPool<Pool>::is_valid(const Note& note) {
  return attempt([&] { ffi::check_note(POOL<Pool>, to_ffi(note)); }).has_value();
}

template <class Pool>
Bytes32 ShieldedPool<Pool>::commitment(const Note& note) {
  // Panics when the crate refuses the note, so one that was not decrypted must pass `is_valid`
  // first.
  return expect([&] { return ffi::commitment(POOL<Pool>, to_ffi(note)); });
}

template <class Pool>
Bytes32 ShieldedPool<Pool>::nullifier(const Note& note, const FullViewingKey& key, Scope scope,
                                      std::uint64_t position) {
  return expect([&] {
    return ffi::nullifier(POOL<Pool>, to_ffi(note), slice(key.bytes()), scope == Scope::Internal, position);
  });
}

template <class Pool>
auto ShieldedPool<Pool>::decrypt(std::span<const IncomingViewingKey> keys,
                                 std::span<const Output* const> outputs, Threads threads)
    -> std::vector<Decrypted> {
  if (keys.empty() || outputs.empty()) return {};

  std::vector<ffi::Key> raw_keys;
  // Each raw key only points into `keys`, which must stay unchanged until the crate is done.
  for (const IncomingViewingKey& key : keys) raw_keys.push_back({slice(key.bytes())});
  std::vector<ffi::Output> raw_outputs;
  raw_outputs.reserve(outputs.size());
  // For an Orchard action this picks the overload that passes its nullifier as `rho`; for a
  // Sapling output `rho` is zero.
  for (const Output* output : outputs) raw_outputs.push_back(to_ffi(*output));

  const auto found = expect([&] {
    return ffi::decrypt(POOL<Pool>, items(raw_keys), items(raw_outputs), threads == Threads::Pool);
  });
  std::vector<Decrypted> decrypted;
  // `output` and `key` are positions in the raw lists. They fit the caller's spans only because
  // both lists were filled in order with nothing left out.
  for (const ffi::Opened& opened : found)
    decrypted.push_back({plaintext_of<Pool>(opened), opened.output, opened.key});
  return decrypted;
}

template <class Pool>
auto ShieldedPool<Pool>::recover(const OutgoingViewingKey& key, const Output& output)
    -> std::optional<Plaintext> {
  const auto found = expect([&] { return ffi::recover(POOL<Pool>, slice(key), to_ffi(output)); });
  // An empty list means that the key does not open the output.
  if (found.empty()) return std::nullopt;
  return plaintext_of<Pool>(found[0]);
}

template <class Pool>
auto ShieldedPool<Pool>::unproven_outputs(std::span<const Payment> payments) -> std::vector<Output> {
  std::vector<ffi::Payment> raw_payments;
  // Must loop by reference: the raw payment points at the `ovk` inside `payment`, and a copy would
  // be gone before the crate reads it.
  for (const Payment& payment : payments) raw_payments.push_back(to_ffi(payment));

  std::vector<Output> outputs;
  // The returned list is a temporary that lives until the loop ends, so `raw` stays valid
  // throughout.
  for (const ffi::Output& raw : expect([&] { return ffi::encrypt(POOL<Pool>, items(raw_payments)); }))
    outputs.push_back(output_of<Pool>(raw));
  return outputs;
}

template struct ShieldedPool<Sapling>;
template struct ShieldedPool<Orchard>;

bool Orchard::is_rseed(const Bytes32& rseed, const Bytes32& rho) {
  // Any failure gives false, so `rho` has to pass `is_rho` first for the answer to point at
  // `rseed`.
  return attempt([&] { ffi::check_orchard_randomness(rho, rseed); }).has_value();
}

}  // namespace zcash
