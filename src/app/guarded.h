#pragma once

#include <mutex>
#include <optional>
#include <utility>

namespace brimlet::app {

/// A value that can be reached only while its mutex is held. `guarded.lock()->member` holds the mutex to the
/// end of the statement, `auto guard = guarded.lock()` to the end of the scope.
template <class T>
class Guarded {
 public:
  class Guard {
   public:
    T& operator*() const { return *value_; }
    T* operator->() const { return value_; }

   private:
    friend Guarded;
    Guard(std::unique_lock<std::mutex> lock, T& value) : lock_(std::move(lock)), value_(&value) {}

    std::unique_lock<std::mutex> lock_;
    T* value_;
  };

  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  Guard lock() { return Guard(std::unique_lock(mutex_), value_); }

  std::optional<Guard> try_lock() {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock) return std::nullopt;
    return Guard(std::move(lock), value_);
  }

  T copy() { return *lock(); }
  /// Puts `value` in and hands back what was there.
  T replace(T value) { return std::exchange(*lock(), std::move(value)); }

 private:
  std::mutex mutex_;
  T value_{};
};

}  // namespace brimlet::app
