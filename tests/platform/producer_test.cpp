#include "platform/producer.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace platform {
namespace {

TEST(Producer, ThrowsWhatEndedTheMakingAfterTheValuesMadeBefore) {
  Producer<int> numbers(1, [next = 0](const std::stop_token&) mutable -> std::optional<int> {
    if (next == 3) throw std::runtime_error("broken");
    return next++;
  });
  for (const int expected : {0, 1, 2}) EXPECT_EQ(numbers.next({}), expected);
  EXPECT_THROW(numbers.next({}), std::runtime_error);
}

TEST(Producer, RunsOnlySoFarAheadAndEndsWhenItIsDropped) {
  int made = 0;
  {
    Producer<int> endless(3, [&](const std::stop_token&) { return made++; });
    for (int expected = 0; expected < 100; ++expected) ASSERT_EQ(endless.next({}), expected);
  }
  EXPECT_LE(made, 100 + 3 + 1);
}

}  // namespace
}  // namespace platform
