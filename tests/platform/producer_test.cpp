#include "platform/producer.h"

#include <gtest/gtest.h>

#include <semaphore>
#include <stdexcept>
#include <thread>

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

TEST(Producer, HandsOverWithoutWaitingOnlyWhatIsMadeAlready) {
  std::binary_semaphore allowed(0);
  Producer<int> numbers(2, [&, next = 0](const std::stop_token&) mutable -> std::optional<int> {
    allowed.acquire();
    return next++;
  });
  EXPECT_EQ(numbers.try_next(), std::nullopt);
  allowed.release();
  EXPECT_EQ(numbers.next({}), 0);
  allowed.release();
  // Once the second value is made, a try takes it; the third waits to be allowed.
  while (true) {
    if (const auto value = numbers.try_next()) {
      EXPECT_EQ(*value, 1);
      break;
    }
    std::this_thread::yield();
  }
  EXPECT_EQ(numbers.try_next(), std::nullopt);
  allowed.release(2);
}

}  // namespace
}  // namespace platform
