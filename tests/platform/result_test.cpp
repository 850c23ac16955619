/*
 * Checks that TRY and TRY_OR unwrap a value or leave the function with the failure, and that an
 * IoError spells out its system code.
 */
#include "platform/result.h"

#include <cerrno>
#include <memory>
#include <optional>

#include "tests/support/results.h"

namespace platform {
namespace {

Result<std::unique_ptr<int>> boxed(int number) {
  if (number < 0) return fail(Error{"negative"});
  return std::make_unique<int>(number);
}

Result<int> sum(int first, std::optional<int> second) {
  // The box can be moved but not copied, so this compiles only if TRY moves the value out.
  const auto box = TRY(boxed(first));
  return *box + TRY_OR(second, Error{"missing"});
}

TEST(Result, TryGivesTheValueOrReturnsTheFirstFailure) {
  EXPECT_EQ(must(sum(1, 2)), 3);
  // Both arguments are bad, but the function returns at the first, so "missing" is never reached.
  EXPECT_THAT(sum(-1, std::nullopt), FailsWith("negative"));
  EXPECT_THAT(sum(1, std::nullopt), FailsWith("missing"));
}

TEST(Result, AnIoErrorNamesItsCode) {
  EXPECT_EQ(IoError::from_os(ENOENT).message, "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace platform
