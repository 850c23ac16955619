/*
 * Reads and writes CompactSize numbers and the lists and blobs whose lengths they give. Every read
 * ends up in `take`, so its bounds check covers them all.
 */
#include "zcash/byte_io.h"

#include <limits>

namespace zcash {
namespace {

// The first byte of a CompactSize is the value itself, or one of these markers for the width that follows.
constexpr std::uint8_t TWO_BYTES = 0xFD;
constexpr std::uint8_t FOUR_BYTES = 0xFE;
constexpr std::uint8_t EIGHT_BYTES = 0xFF;

Error cut_off() { return {"failed to fill whole buffer"}; }

/// The bytes that the shortest form of a CompactSize has after its first.
std::size_t width_of(std::uint64_t value) {
  // 252 fits in the first byte; 253 is itself a marker, so it needs two more, and 65536 needs
  // four.
  if (value < TWO_BYTES) return 0;
  if (value <= std::numeric_limits<std::uint16_t>::max()) return 2;
  return value <= std::numeric_limits<std::uint32_t>::max() ? 4 : 8;
}

}  // namespace

Result<ByteView> ByteReader::take(std::uint64_t size) {
  // Compared before anything is taken, so a failure leaves the remaining bytes as they were.
  if (size > rest_.size()) return fail(cut_off());
  const ByteView taken = rest_.first(size);
  rest_ = rest_.subspan(size);
  return taken;
}

Result<std::uint64_t> ByteReader::lenient_compact_size() {
  const auto first = TRY(read<std::uint8_t>());
  switch (first) {
    case TWO_BYTES: return read<std::uint16_t>();
    case FOUR_BYTES: return read<std::uint32_t>();
    case EIGHT_BYTES: return read<std::uint64_t>();
    default: return first;
  }
}

Result<std::uint64_t> ByteReader::compact_size() {
  const std::size_t before = rest_.size();
  const std::uint64_t value = TRY(lenient_compact_size());
  // The bytes FD 05 00 hold 5 in three bytes where one is enough, so they are refused.
  if (before - rest_.size() != 1 + width_of(value)) return fail(Error{"non-canonical CompactSize"});
  if (value > MAX_COMPACT_SIZE) return fail(Error{"CompactSize too large"});
  return value;
}

Result<std::size_t> ByteReader::count(std::size_t item_size) {
  const std::uint64_t items = TRY(compact_size());
  // Dividing avoids the overflow that multiplying could cause; `item_size` must not be zero. With
  // 100 bytes left and items of 52, one item passes and two fail.
  if (items > rest_.size() / item_size) return fail(cut_off());
  return items;
}

Result<ByteView> ByteReader::blob() {
  const std::uint64_t size = TRY(compact_size());
  return take(size);
}

ByteWriter& ByteWriter::compact_size(std::uint64_t value) {
  switch (width_of(value)) {
    case 0: return write(static_cast<std::uint8_t>(value));
    // The cast sets how many bytes are written: 253 becomes FD FD 00.
    case 2: return write(TWO_BYTES, static_cast<std::uint16_t>(value));
    case 4: return write(FOUR_BYTES, static_cast<std::uint32_t>(value));
    default: return write(EIGHT_BYTES, value);
  }
}

}  // namespace zcash
