// Failures are values: a function that can fail returns a Result, and TRY passes a failure up.
#pragma once

// Declared ahead of its definition so that dropping a result unread does not compile.
namespace tl {
template <class T, class E>
class [[nodiscard]] expected;
}

#include <string>
#include <tl/expected.hpp>
#include <type_traits>
#include <utility>

namespace platform {

/// A failure that is fully told by its text.
struct Error {
  std::string message;
};

/// A failure of the file system or another service of the operating system.
struct IoError {
  std::string message;
  int os_code = 0;  ///< The errno value, or 0 when the system gave none.

  static IoError from_os(int os_code);
  /// The error that errno holds now.
  static IoError last();
};

template <class T, class E = Error>
using Result = tl::expected<T, E>;

template <class T>
using IoResult = Result<T, IoError>;

/// `return fail(Error{"why"});` from any function whose error type can be made of the argument.
template <class E>
tl::unexpected<E> fail(E error) {
  return tl::unexpected<E>(std::move(error));
}

namespace detail {
template <class Holder>
auto take_value(Holder& holder) {
  if constexpr (!std::is_void_v<typename Holder::value_type>) return std::move(*holder);
}
}  // namespace detail

}  // namespace platform

/// The value of a result; on a failure, returns that failure from the enclosing function. Use it as a
/// statement or an initialiser: an early return from inside a braced list would leak the members made so far.
#define TRY(...) PLATFORM_TRY(PLATFORM_JOIN(tried_, __COUNTER__), __VA_ARGS__)

/// The value of a result or an optional; without one, returns `error` from the enclosing function.
#define TRY_OR(expression, ...) PLATFORM_TRY_OR(PLATFORM_JOIN(tried_, __COUNTER__), expression, __VA_ARGS__)

#define PLATFORM_TRY(name, ...) PLATFORM_TRY_OR(name, (__VA_ARGS__), std::move(name.error()))
#define PLATFORM_TRY_OR(name, expression, ...)                   \
  __extension__({                                                \
    auto name = (expression);                                    \
    if (!name.has_value()) return ::platform::fail(__VA_ARGS__); \
    ::platform::detail::take_value(name);                        \
  })
#define PLATFORM_JOIN(a, b) PLATFORM_JOIN_EXPANDED(a, b)
#define PLATFORM_JOIN_EXPANDED(a, b) a##b
