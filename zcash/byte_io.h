// Reading and writing the protocol's wire format: little-endian integers, CompactSize, lists and blobs.
#pragma once

#include <concepts>

#include "zcash/prelude.h"

namespace zcash {

/// Takes values off the front of bytes that it does not own. Running out fails with "failed to fill whole
/// buffer".
class ByteReader {
 public:
  explicit ByteReader(ByteView bytes) : rest_(bytes) {}

  /// What has not been read yet.
  ByteView rest() const { return rest_; }
  /// What has been read since `rest()` gave `earlier`.
  ByteView read_since(ByteView earlier) const { return earlier.first(earlier.size() - rest_.size()); }
  bool at_end() const { return rest_.empty(); }

  Result<ByteView> take(std::uint64_t size);

  /// Fills each field in turn: integers and byte arrays.
  template <class... Fields>
  Result<void> read_into(Fields&... fields) {
    const std::uint8_t* next = TRY(take((sizeof(Fields) + ...))).data();
    ((decode(next, fields), next += sizeof(Fields)), ...);
    return {};
  }

  /// An integer or a byte array.
  template <class T>
  Result<T> read() {
    T value;
    TRY(read_into(value));
    return value;
  }

  /// A CompactSize in its shortest form and at most MAX_COMPACT_SIZE, as the consensus rules demand.
  Result<std::uint64_t> compact_size();
  /// A CompactSize of any form and value.
  Result<std::uint64_t> lenient_compact_size();

  /// The length of a list whose items take at least `item_size` bytes each. It is checked against the bytes
  /// left, so it is safe to reserve room by.
  Result<std::size_t> count(std::size_t item_size);
  /// A CompactSize length and that many bytes.
  Result<ByteView> blob();

  static constexpr std::uint64_t MAX_COMPACT_SIZE = 0x02000000;

 private:
  template <std::integral T>
  static void decode(const std::uint8_t* bytes, T& value) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) bits |= std::uint64_t{bytes[i]} << (8 * i);
    value = static_cast<T>(bits);
  }

  template <std::size_t N>
  static void decode(const std::uint8_t* bytes, ByteArray<N>& array) {
    std::copy_n(bytes, N, array.begin());
  }

  ByteView rest_;
};

class ByteWriter {
 public:
  /// Appends each field in turn: integers as wide as their types, and byte strings as they are.
  template <class... Fields>
  ByteWriter& write(const Fields&... fields) {
    (encode(fields), ...);
    return *this;
  }

  ByteWriter& compact_size(std::uint64_t value);
  /// A CompactSize length and the bytes.
  ByteWriter& blob(ByteView bytes) { return compact_size(bytes.size()).write(bytes); }

  const Bytes& bytes() const { return bytes_; }
  /// Hands over what was written.
  Bytes finish() { return std::move(bytes_); }

 private:
  template <std::integral T>
  void encode(T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i)
      bytes_.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
  }

  void encode(ByteView bytes) { platform::append(bytes_, bytes); }

  Bytes bytes_;
};

}  // namespace zcash
