/*
 * Checks that a Producer makes values on another thread, hands them out in order, passes on the
 * exception that ended the making and stays within its limit. A maker function returns the next
 * value, or nothing to end the sequence, and next() takes the values in the order they were made.
 * The last test links two producers and compares thread ids to see that threads are used again.
 */
#include "platform/producer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace platform {
namespace {

TEST(Producer, ThrowsWhatEndedTheMakingAfterTheValuesMadeBefore) {
  Producer<int> numbers(1, [next = 0](const std::stop_token&) mutable -> std::optional<int> {
    // The maker may have failed before the caller takes the first value. The error must wait until
    // 0, 1 and 2 have been handed out.
    if (next == 3) throw std::runtime_error("broken");
    return next++;
  });
  for (const int expected : {0, 1, 2}) EXPECT_EQ(numbers.next({}), expected);
  EXPECT_THROW(numbers.next({}), std::runtime_error);
}

TEST(Producer, RunsOnlySoFarAheadAndEndsWhenItIsDropped) {
  int made = 0;
  {
    // The inner scope ends the producer before `made` is read. The counter is a plain int, so no
    // other thread may still be adding to it.
    Producer<int> endless(3, [&](const std::stop_token&) { return made++; });
    for (int expected = 0; expected < 100; ++expected) ASSERT_EQ(endless.next({}), expected);
  }
  // At most 100 values were taken, 3 were waiting and 1 was being made, which gives 104.
  EXPECT_LE(made, 100 + 3 + 1);
}

TEST(Producer, MakesOnThreadsThatAreKeptForTheProducersAfterIt) {
  // A pipeline of two, as a scan's: the second takes from the first while both run.
  const auto threads_of_a_pipeline = [] {
    std::atomic<pid_t> source_thread = 0;
    std::atomic<pid_t> sink_thread = 0;
    Producer<int> source(1, [&, next = 0](const std::stop_token&) mutable -> std::optional<int> {
      source_thread = gettid();
      return next < 5 ? std::optional(next++) : std::nullopt;
    });
    // The second producer is declared after the source it reads from, so it is destroyed first and
    // never reads from a source that is gone.
    Producer<int> doubled(1, [&](const std::stop_token& stop) -> std::optional<int> {
      sink_thread = gettid();
      // Passing the token on lets a stop of this producer also end its wait for the source.
      const std::optional<int> value = source.next(stop);
      return value ? std::optional(*value * 2) : std::nullopt;
    });
    int sum = 0;
    while (const std::optional<int> value = doubled.next({})) sum += *value;
    // The source gives 0 to 4, which add up to 10 and doubled to 20.
    EXPECT_EQ(sum, 20);
    return std::set<pid_t>{source_thread, sink_thread};
  };
  const std::set<pid_t> first = threads_of_a_pipeline();
  EXPECT_EQ(first.size(), 2);
  EXPECT_EQ(first.count(gettid()), 0);
  for (int pipeline = 0; pipeline < 20; ++pipeline) {
    // The ids are taken before the pipeline starts. If both threads it uses are already among
    // them, it started no new one.
    const std::vector<std::string> ids = test::thread_ids();
    std::set<pid_t> before;
    for (const std::string& id : ids) before.insert(std::stoi(id));
    const std::set<pid_t> used = threads_of_a_pipeline();
    EXPECT_EQ(used.size(), 2);
    EXPECT_TRUE(std::ranges::includes(before, used)) << "pipeline " << pipeline;
  }
}

}  // namespace
}  // namespace platform
