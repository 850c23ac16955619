/*
 * Checks the copy-on-write behaviour of Shared by comparing both the contents and the addresses of
 * the values.
 */
#include "platform/shared.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

using Numbers = Shared<std::vector<int>>;

TEST(Shared, CopiesShareTheValueUntilOneOfThemIsChanged) {
  Numbers first(std::vector{1, 2});
  const Numbers second = first;
  EXPECT_EQ(&*first, &*second);

  // The value has two holders here, so edit() must give `first` a copy of its own before the
  // change.
  first.edit().push_back(3);
  EXPECT_EQ(*second, (std::vector{1, 2}));
  EXPECT_EQ(*first, (std::vector{1, 2, 3}));
  // A value that is no longer shared is changed where it stands.
  const int* alone = first->data();
  first.edit().front() = 0;
  EXPECT_EQ(first->data(), alone);
}

TEST(Shared, ComparesValuesWhetherOrNotTheyAreShared) {
  const Numbers value(std::vector{1});
  EXPECT_EQ(value, Numbers(std::vector{1}));
  // Equal contents are not enough for shares(), which asks whether both hold the very same value.
  EXPECT_FALSE(value.shares(Numbers(std::vector{1})));
  EXPECT_TRUE(value.shares(Numbers(value)));
  EXPECT_NE(value, Numbers(std::vector{2}));
  EXPECT_NE(value, Numbers());
  EXPECT_EQ(Numbers(), Numbers(std::nullopt));
}

TEST(Shared, TakesTheValueOutWhereNoCopySharesIt) {
  Numbers alone(std::vector{1, 2});
  const int* held = alone->data();
  // The same data address shows that the vector was moved out and not copied.
  EXPECT_EQ(std::move(alone).take().data(), held);

  Numbers first(std::vector{1, 2});
  const Numbers second = first;
  // Another holder remains, so take() must leave the value intact for `second`.
  EXPECT_EQ(std::move(first).take(), (std::vector{1, 2}));
  EXPECT_EQ(*second, (std::vector{1, 2}));
}

}  // namespace
}  // namespace platform
