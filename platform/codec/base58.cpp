/*
 * Converts between bytes and Base58Check text by treating each as one large number and changing
 * its base. Encoding appends the checksum and then converts; decoding converts back, compares the
 * last four bytes with a fresh checksum and cuts them off. Both directions share `change_base`,
 * which works in buffers for secrets because a payload may be a private key.
 */
#include "platform/codec/base58.h"

#include "platform/crypto/hash.h"

namespace platform {
namespace {

constexpr std::string_view ALPHABET = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
constexpr unsigned BYTE_BASE = 256;
constexpr unsigned TEXT_BASE = ALPHABET.size();
constexpr std::size_t CHECKSUM_SIZE = 4;

/// Changing base takes quadratic time, so a pasted megabyte is refused unread.
constexpr std::size_t MAX_TEXT_SIZE = 1024;

/// The same big-endian number in another base, with as many leading zeros.
SecretBytes change_base(ByteView digits, unsigned from, unsigned to) {
  SecretBytes result;  // Least significant digit first, until the end.
  for (unsigned carry : digits) {
    for (std::uint8_t& digit : result) {
      // The carry stays below `from`, so `unsigned` is ample: going from 256 to 58, at most 57 *
      // 256 + 255 = 14847, and 14847 / 58 leaves 255.
      carry += digit * from;
      digit = static_cast<std::uint8_t>(carry % to);
      carry /= to;
    }
    for (; carry > 0; carry /= to) result.push_back(static_cast<std::uint8_t>(carry % to));
  }
  // Leading zeros add nothing to the number, so the loop above leaves no trace of them. They are
  // counted and put back one for one: the bytes 0, 0, 1 become "112".
  for (std::size_t at = 0; at < digits.size() && digits[at] == 0; ++at) result.push_back(0);
  std::ranges::reverse(result);
  return result;
}

ByteArray<CHECKSUM_SIZE> checksum_of(ByteView payload) {
  const Bytes32 digest = double_sha256(payload);
  return {digest[0], digest[1], digest[2], digest[3]};
}

}  // namespace

std::string to_base58check(ByteView payload) {
  SecretBytes bytes(payload.begin(), payload.end());
  append(bytes, checksum_of(payload));
  std::string text;
  for (const std::uint8_t digit : change_base(bytes, BYTE_BASE, TEXT_BASE)) text += ALPHABET[digit];
  return text;
}

std::optional<SecretBytes> from_base58check(std::string_view text) {
  if (text.size() > MAX_TEXT_SIZE) return std::nullopt;
  SecretBytes digits;
  for (const char character : text) {
    const std::size_t digit = ALPHABET.find(character);
    if (digit == std::string_view::npos) return std::nullopt;
    digits.push_back(static_cast<std::uint8_t>(digit));
  }

  SecretBytes bytes = change_base(digits, TEXT_BASE, BYTE_BASE);
  // Needed before the subtraction below, which would wrap around for a shorter result.
  if (bytes.size() < CHECKSUM_SIZE) return std::nullopt;
  const ByteView payload = ByteView(bytes).first(bytes.size() - CHECKSUM_SIZE);
  if (!constant_time_equal(checksum_of(payload), ByteView(bytes).last(CHECKSUM_SIZE))) return std::nullopt;
  bytes.resize(payload.size());
  return bytes;
}

}  // namespace platform
