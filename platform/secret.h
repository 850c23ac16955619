// Containers for secrets. Each overwrites all the memory it held when it lets go of it, also when it grows.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/bytes.h"

namespace platform {

/// Overwrites memory with zeros in a way that the optimiser cannot drop.
void wipe(void* memory, std::size_t size) noexcept;

/// Overwrites the stack that the calling thread's deeper calls used, up to `STACK_WIPED` bytes of it and no
/// more than the thread's stack holds, since the libraries that hash, derive and encrypt leave pieces of
/// their input in their frames.
void wipe_used_stack() noexcept;
inline constexpr std::size_t STACK_WIPED = 512 * 1024;

/// Compares in a time that depends on the lengths alone.
bool constant_time_equal(ByteView a, ByteView b) noexcept;

template <class T>
struct WipingAllocator {
  using value_type = T;

  WipingAllocator() = default;
  template <class U>
  WipingAllocator(const WipingAllocator<U>& /*other*/) noexcept {}

  T* allocate(std::size_t count) { return std::allocator<T>().allocate(count); }
  void deallocate(T* memory, std::size_t count) noexcept {
    wipe(memory, count * sizeof(T));
    std::allocator<T>().deallocate(memory, count);
  }

  friend bool operator==(const WipingAllocator&, const WipingAllocator&) = default;
};

using SecretBytes = std::vector<std::uint8_t, WipingAllocator<std::uint8_t>>;

/// A secret of fixed size, such as a key or a seed. Starts as zeros.
template <std::size_t N>
class SecretArray {
 public:
  SecretArray() = default;
  explicit SecretArray(std::span<const std::uint8_t, N> bytes) { std::copy_n(bytes.data(), N, data()); }
  SecretArray(const SecretArray&) = default;
  SecretArray& operator=(const SecretArray&) = default;
  ~SecretArray() { wipe(data(), N); }

  static constexpr std::size_t size() { return N; }
  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  std::uint8_t* begin() { return data(); }
  std::uint8_t* end() { return data() + N; }
  const std::uint8_t* begin() const { return data(); }
  const std::uint8_t* end() const { return data() + N; }
  std::span<const std::uint8_t, N> view() const { return bytes_; }

  friend bool operator==(const SecretArray& a, const SecretArray& b) { return constant_time_equal(a, b); }

 private:
  ByteArray<N> bytes_{};
};

/// A secret text. Unlike std::string it keeps no characters inside the object, where no allocator would wipe
/// them, and it turns into a plain view only when asked to.
class SecretString {
 public:
  using value_type = char;

  SecretString() = default;
  explicit SecretString(std::string_view text) : characters_(text.begin(), text.end()) {}

  std::string_view view() const { return {characters_.data(), characters_.size()}; }
  ByteView bytes() const { return bytes_of(view()); }
  char* data() { return characters_.data(); }
  std::size_t size() const { return characters_.size(); }
  bool empty() const { return characters_.empty(); }

  void push_back(char character) { characters_.push_back(character); }
  void append(std::string_view text) { characters_.insert(characters_.end(), text.begin(), text.end()); }
  void reserve(std::size_t capacity) { characters_.reserve(capacity); }
  void resize(std::size_t size) { characters_.resize(size); }
  /// Wipes the text now.
  void clear() { *this = {}; }

  friend bool operator==(const SecretString& a, const SecretString& b) {
    return constant_time_equal(a.bytes(), b.bytes());
  }

 private:
  std::vector<char, WipingAllocator<char>> characters_;
};

}  // namespace platform
