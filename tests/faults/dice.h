#pragma once

#include <gtest/gtest.h>

#include <random>

namespace test {

/// Throws the same numbers for a seed with every standard library.
///
/// To hunt for faults with other seeds than the fixed ones, run the tests with --gtest_shuffle and
/// --gtest_repeat=N. The seed printed before a failing round repeats it, as --gtest_random_seed.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) {
    const int round = GTEST_FLAG_GET(shuffle) ? testing::UnitTest::GetInstance()->random_seed() : 0;
    std::seed_seq seeds{seed, static_cast<std::uint32_t>(round)};
    engine_.seed(seeds);
  }

  std::uint32_t below(std::size_t count) { return static_cast<std::uint32_t>(engine_() % count); }
  std::uint32_t between(std::uint32_t least, std::uint32_t most) { return least + below(most - least + 1); }
  bool one_in(std::uint32_t count) { return below(count) == 0; }

  template <class T>
  T pick(const std::vector<T>& choices) {
    return choices[below(choices.size())];
  }

 private:
  std::mt19937 engine_;
};

}  // namespace test
