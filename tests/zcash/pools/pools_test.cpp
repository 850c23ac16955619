/*
 * Runs the same expectations against Sapling and Orchard through their common interface: keys,
 * addresses, encodings, tree hashing, and opening outputs as recipient or payer. Typed tests take
 * their two accounts from the fixture, and plain tests cover what one pool has alone. Several
 * tests feed in malformed values to see that they come back as refusals instead of ending the
 * process. The last test runs a key derivation on a stack it owns and searches that memory
 * afterwards.
 */
#include <pthread.h>

#include <numeric>

#include "tests/support/pool_account.h"
#include "zcash/pools/bundle.h"
#include "zcash/tree.h"

namespace zcash {
namespace {

using test::ALL_ONES;
using test::PoolAccount;

template <class Pool>
class ShieldedPools : public testing::Test {
 protected:
  const PoolAccount<Pool> alice{1};
  const PoolAccount<Pool> bob{2};
};
TYPED_TEST_SUITE(ShieldedPools, test::BothPools, );

TYPED_TEST(ShieldedPools, AnAddressTellsItsKeyItsIndexAndScope) {
  const auto& fvk = this->alice.fvk;
  const auto ivk = fvk.ivk(Scope::External);
  // Not every index gives a Sapling address, so the search may have to move on from start. A
  // thousand indexes before the end leave it room, and the result may be any index from start on.
  const DiversifierIndex start = DIVERSIFIER_INDEX_END - 1000;
  const auto [index, address] = ivk.find_address(start).value();
  EXPECT_TRUE(index >= start && ivk.index_of(address) == index);
  // The end is exclusive: a search that begins there has nothing left to try.
  EXPECT_FALSE(ivk.find_address(DIVERSIFIER_INDEX_END));

  EXPECT_EQ(fvk.scope_of(address), Scope::External);
  EXPECT_EQ(fvk.scope_of(fvk.change_address()), Scope::Internal);
  EXPECT_EQ(fvk.scope_of(this->bob.address()), std::nullopt);
}

TYPED_TEST(ShieldedPools, BadEncodingsAreRefused) {
  // Takes a good value apart into bytes and then tries none, the right length filled with ones or
  // zeros, and finally the good bytes with one more behind them, where the length alone is wrong.
  const auto check = [](const auto& good) {
    using Type = std::remove_cvref_t<decltype(good)>;
    Bytes bytes(good.bytes().begin(), good.bytes().end());
    EXPECT_TRUE(Type::from_bytes(bytes));
    EXPECT_FALSE(Type::from_bytes({}));
    EXPECT_FALSE(Type::from_bytes(Bytes(bytes.size(), 0xFF)));
    EXPECT_FALSE(Type::from_bytes(Bytes(bytes.size(), 0)));
    bytes.push_back(0);
    EXPECT_FALSE(Type::from_bytes(bytes));
  };
  check(this->alice.address());
  check(this->alice.fvk);
  check(this->alice.fvk.ivk(Scope::Internal));

  EXPECT_FALSE(TypeParam::is_node(ALL_ONES));
  // A value that is no tree node cannot be an anchor either, and this shows already when the
  // builder is created.
  EXPECT_FALSE(BundleBuilder<TypeParam>::create(0, ALL_ONES));
}

TYPED_TEST(ShieldedPools, PairsHashedTogetherEqualPairsHashedAlone) {
  // Nodes with every bit of their 254 low ones in play, which both fields take.
  std::uint64_t state = 0x9E3779B97F4A7C15;
  std::vector<Bytes32> nodes(2 * 40);
  for (Bytes32& node : nodes) {
    for (std::uint8_t& byte : node)
      byte = static_cast<std::uint8_t>((state = state * 6364136223846793005 + 1) >> 56);
    // Byte 31 is the highest. Keeping six of its bits leaves 31 * 8 + 6 = 254.
    node[31] &= 0x3F;
  }
  // Orchard hashes fewer than eleven pairs in a way of its own.
  for (const std::size_t pairs : {0, 1, 10, 11, 40})
    for (const std::size_t level : {0, 5, 31}) {
      // Pair i is nodes 2i and 2i + 1. With no pairs the span is empty and so must the result be.
      const auto some = std::span(nodes).first(2 * pairs);
      std::vector<Bytes32> one_by_one(pairs);
      for (std::size_t i = 0; i < pairs; ++i)
        one_by_one[i] = TypeParam::combine(level, some[2 * i], some[2 * i + 1]);
      EXPECT_EQ(TypeParam::combine_pairs(level, some), one_by_one) << pairs << " pairs at level " << level;
    }
}

TEST(ShieldedNotes, PartsOutOfRangeAreRefused) {
  const auto sapling = PoolAccount<Sapling>(1).address();
  EXPECT_TRUE(Sapling::is_valid({.recipient = sapling, .rseed = ALL_ONES}));
  // Before ZIP 212 these bytes are the commitment's randomness itself and must be a valid scalar.
  // Afterwards they are a seed to derive it from, so the same bytes pass in the line above.
  EXPECT_FALSE(Sapling::is_valid({.recipient = sapling, .rseed = ALL_ONES, .before_zip212 = true}));

  const auto orchard = PoolAccount<Orchard>(1).address();
  EXPECT_TRUE(Orchard::is_valid({.recipient = orchard, .rseed = ALL_ONES}));
  // rho has to be a field element, unlike rseed, for which any 32 bytes will do.
  EXPECT_FALSE(Orchard::is_valid({.recipient = orchard, .rho = ALL_ONES}));
}

TEST(ShieldedKeys, AnAkOffTheCurveIsRefusedWithoutAPanic) {
  // One byte of depth, four of the parent's tag, four of index and 32 of chain code.
  constexpr std::size_t BEFORE_KEY = 41;
  Bytes extended(BEFORE_KEY);
  platform::append(extended, PoolAccount<Sapling>(1).fvk.bytes());
  EXPECT_TRUE(parse_extended_full_viewing_key(extended));

  // ak is the first part of the viewing key, so this replaces it and leaves nk and the rest good.
  std::ranges::copy(ALL_ONES, extended.begin() + BEFORE_KEY);
  // A panic that is caught still prints its message, so an empty stderr shows that none took
  // place. The capture has to begin before the first refusal.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(parse_extended_full_viewing_key(extended));
  EXPECT_FALSE(Sapling::FullViewingKey::from_bytes(ByteView(extended).subspan(BEFORE_KEY)));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(OrchardProvingKey, TheKeyThatAProofBuiltServesTheBuildAhead) {
  constexpr std::uint32_t BRANCH = 0x02544C42;
  // The root of an empty tree is enough for an anchor, because the bundle spends nothing.
  auto bundle = must(BundleBuilder<Orchard>::create(BRANCH, CommitmentTree<Orchard>().root()));
  must(bundle.add_output({PoolAccount<Orchard>(1).address(), 1}));
  must(bundle.prove());
  // The proof must come first: it leaves the key behind, and false says that this call found it
  // and built nothing.
  EXPECT_THAT(build_orchard_proving_key(BRANCH), testing::Optional(false));
}

TEST(ShieldedKeys, APanicOfALibraryIsAFailure) {
  // The library asserts that a hardened index is below 2^31.
  EXPECT_THAT(Sapling::SpendingKey::from_seed(Bytes(64), 1U << 31), FailsWith(testing::StartsWith("panic")));
  EXPECT_FALSE(SaplingParameters::parse(Bytes(5000, 0xFF), {}));
}

TYPED_TEST(ShieldedPools, BulkDecryptionFindsExactlyOurOutputsAmongForeignAndMalformedOnes) {
  using Pool = TypeParam;
  constexpr std::size_t OUTPUTS = 70;
  const auto ours = this->alice.address();
  // All outputs start as bob's. Alice gets six at her external address and number 33 at her change
  // address, and the value 100 + i tells them apart.
  std::vector<Payment<Pool>> payments(OUTPUTS, {.recipient = this->bob.address()});
  for (const std::size_t i : {0, 9, 10, 11, 12, 69}) payments[i] = {ours, 100 + i, {std::uint8_t{'a'}}};
  payments[33] = {this->alice.fvk.change_address(), 133};

  auto outputs = Pool::unproven_outputs(payments);
  // Three of alice's outputs are spoiled in different ways: a commitment that is no field element,
  // a valid commitment of another note, and an unusable ephemeral key. Numbers 0 and 12 stay good,
  // so a bad neighbour must not spoil them.
  outputs[9].commitment = ALL_ONES;
  outputs[10].commitment = outputs[0].commitment;
  outputs[11].ephemeral_key = ALL_ONES;

  for (const Threads threads : {Threads::Pool, Threads::Caller}) {
    std::vector<std::pair<std::size_t, std::size_t>> found;
    for (const auto& opened : this->alice.received(outputs, threads)) {
      found.emplace_back(opened.output, opened.key);
      EXPECT_EQ(opened.note.value, 100 + opened.output);
      EXPECT_EQ(opened.memo, payments[opened.output].memo);
      EXPECT_EQ(Pool::commitment(opened.note), outputs[opened.output].commitment);
    }
    // Of seven sent to alice, four remain, in the order of the outputs even when threads share the
    // work. Key 0 is the external one and key 1 the internal one.
    EXPECT_EQ(found, (decltype(found){{0, 0}, {12, 0}, {33, 1}, {69, 0}}));
  }
}

TYPED_TEST(ShieldedPools, OnlyThePayersKeyRecoversAnOutput) {
  using Pool = TypeParam;
  const auto ovk = this->alice.fvk.ovk(Scope::External);
  const Payment<Pool> payment{this->bob.address(), 7, {std::uint8_t{'b'}}, ovk};
  auto output = Pool::unproven_outputs({&payment, 1}).at(0);

  const auto recovered = Pool::recover(ovk, output).value();
  EXPECT_EQ(recovered.note, this->bob.received({&output, 1}).at(0).note);
  EXPECT_EQ(recovered.memo, payment.memo);
  EXPECT_FALSE(Pool::recover(this->alice.fvk.ovk(Scope::Internal), output));
  output.cv = ALL_ONES;
  // Recovery depends on cv too, so with another cv even the right key opens nothing.
  EXPECT_FALSE(Pool::recover(ovk, output));
}

/// What `work` leaves behind on the stack of a thread of its own.
template <class Work>
Bytes stack_after(Work work) {
  // Four MiB, zeroed, on the heap, so the contents can still be read when the thread has ended.
  Bytes stack(4 << 20);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstack(&attributes, stack.data(), stack.size());
  // It captures nothing, so that it converts to the plain function pointer pthread_create takes.
  // The work travels through the argument.
  const auto run = [](void* argument) -> void* {
    (*static_cast<Work*>(argument))();
    return nullptr;
  };
  pthread_t thread;
  invariant(pthread_create(&thread, &attributes, run, &work) == 0, "no thread");
  // Until the thread has ended it still uses both `work` and the buffer, so neither may go before
  // this.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  return stack;
}

TYPED_TEST(ShieldedPools, DerivingLeavesNeitherSeedNorKeyOnTheStack) {
  using Key = SpendingKey<TypeParam>;
  Bytes seed(64);
  // The bytes run from 101 to 164. A seed of zeros would be found in the untouched, zeroed part of
  // the stack.
  std::iota(seed.begin(), seed.end(), 101);
  const Key key = must(Key::from_seed(seed, 1));
  // In an extended key, ask follows the depth, the parent's tag, the index and the chain code.
  const ByteView authority = ByteView(key.bytes()).subspan(IS_SAPLING<TypeParam> ? 41 : 0, 32);

  // Derives the key once more, this time on the watched stack. The key above was made on the
  // test's own stack and serves for comparison.
  const Bytes stack = stack_after([&] { must(Key::from_seed(seed, 1)).full_viewing_key(); });
  // An empty result means not found. The search looks for an unbroken run of 32 bytes.
  EXPECT_TRUE(std::ranges::search(stack, ByteView(seed).first(32)).empty());
  EXPECT_TRUE(std::ranges::search(stack, authority).empty());
}

}  // namespace
}  // namespace zcash
