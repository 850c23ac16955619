// Matchers and shortcuts for results, whatever their error type.
#pragma once

#include <gmock/gmock.h>

#include <stdexcept>
#include <string>

#include "platform/result.h"

namespace test {

template <class E>
std::string message_of(const E& error) {
  if constexpr (requires { error.fmt(); }) {
    return error.fmt();
  } else if constexpr (requires { error.message; }) {
    return error.message;
  } else if constexpr (std::is_convertible_v<E, std::string>) {
    return error;
  } else {
    return testing::PrintToString(error);
  }
}

MATCHER(Succeeds, "") {
  if (!arg.has_value()) *result_listener << "which failed with: " << message_of(arg.error());
  return arg.has_value();
}

/// `message` is the failure's whole text, or a matcher for it.
MATCHER_P(FailsWith, message, "") {
  if (arg.has_value()) {
    *result_listener << "which succeeded";
    return false;
  }
  *result_listener << "which failed with: " << message_of(arg.error());
  return testing::Value(message_of(arg.error()), message);
}

/// The value of a step that has to work; a failure ends the test with its text.
template <class T, class E>
T must(platform::Result<T, E> result) {
  if (!result.has_value()) throw std::runtime_error("unexpected failure: " + message_of(result.error()));
  return platform::detail::take_value(result);
}

}  // namespace test

using test::FailsWith;
using test::must;
using test::Succeeds;
