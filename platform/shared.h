// An optional value that its copies share until one of them is changed: a copy costs a counter, not the
// value. Shared values are never changed, so copies may be read on other threads.
#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <utility>

#include "platform/panic.h"

namespace platform {

template <class T>
class Shared {
 public:
  using value_type = T;

  Shared() = default;
  Shared(std::nullopt_t /*none*/) {}  // NOLINT(google-explicit-constructor): as std::optional takes it.
  /// Takes what makes a T, a braced list too, as std::optional does.
  template <class U = T>
    requires std::constructible_from<T, U&&>
  Shared(U&& value)  // NOLINT(google-explicit-constructor)
      : value_(std::make_shared<T>(std::forward<U>(value))) {}
  template <class U = T>
    requires std::constructible_from<T, U&&>
  Shared& operator=(U&& value) {
    value_ = std::make_shared<T>(std::forward<U>(value));
    return *this;
  }

  bool has_value() const { return value_ != nullptr; }
  explicit operator bool() const { return has_value(); }

  const T& operator*() const { return value(); }
  const T* operator->() const { return &value(); }
  const T& value() const {
    invariant(value_ != nullptr, "an empty shared value was read");
    return *value_;
  }

  void reset() { value_.reset(); }
  /// A new value, which no copy shares yet.
  template <class... Arguments>
  T& emplace(Arguments&&... arguments) {
    value_ = std::make_shared<T>(std::forward<Arguments>(arguments)...);
    return *value_;
  }
  /// The value to change in place, first made this copy's own when others share it.
  T& edit() {
    if (value_.use_count() > 1) value_ = std::make_shared<T>(*value_);
    return *value_;
  }

  /// Whether both hold the very same value, which is then equal without being compared.
  bool shares(const Shared& other) const { return value_ == other.value_; }
  /// The value, moved out when no copy shares it and copied when one does. Leaves this one empty.
  T take() && {
    invariant(value_ != nullptr, "an empty shared value was taken");
    const std::shared_ptr<T> held = std::exchange(value_, nullptr);
    return held.use_count() == 1 ? std::move(*held) : T(*held);
  }

  /// Equal values, whether or not they are shared.
  bool operator==(const Shared& other) const {
    if (value_ == other.value_) return true;
    return value_ && other.value_ && *value_ == *other.value_;
  }

 private:
  /// Holds a value that none of the copies changes while another shares it.
  std::shared_ptr<T> value_;
};

}  // namespace platform
