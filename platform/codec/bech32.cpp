/*
 * Writes and reads Bech32 and Bech32m texts: a prefix, a separator, data in five-bit digits and a
 * six-digit checksum. Encoding regroups bytes into digits and chooses the last six so that the
 * remainder over everything equals the wanted constant. Decoding computes the same remainder,
 * tells the two variants apart by it, and then regroups the digits into bytes. It refuses leftover
 * bits that encoding would not have produced, so data has one digit sequence per variant.
 */
#include "platform/codec/bech32.h"

#include "platform/text.h"

namespace platform {
namespace {

constexpr std::string_view ALPHABET = "qpzry9x8gf2tvdw0s3jn54khce6mua7l";
constexpr char SEPARATOR = '1';
constexpr unsigned BYTE_BITS = 8;
constexpr unsigned DIGIT_BITS = 5;
constexpr unsigned DIGIT_MASK = (1U << DIGIT_BITS) - 1;
constexpr unsigned CHECKSUM_DIGITS = 6;
constexpr std::size_t MAX_PREFIX_SIZE = 83;

/// The remainder of the prefix and the digits, as a polynomial, by the code's generator.
std::uint32_t remainder_of(std::string_view prefix, ByteView digits) {
  constexpr std::array<std::uint32_t, DIGIT_BITS> GENERATOR = {0x3B6A57B2, 0x26508E6D, 0x1EA119FA, 0x3D4233DD,
                                                               0x2A1462B3};
  std::uint32_t remainder = 1;
  const auto feed = [&](unsigned digit) {
    // The remainder holds 30 bits, six digits of five. The top digit is about to be shifted out,
    // and each of its bits that is set folds one generator word back in.
    const std::uint32_t overflow = remainder >> 25;
    remainder = (remainder & 0x1FFFFFF) << DIGIT_BITS ^ digit;
    for (unsigned bit = 0; bit < DIGIT_BITS; ++bit) remainder ^= (overflow >> bit & 1) * GENERATOR[bit];
  };
  // The prefix goes in as its high bits, a zero, and then its low five bits: 'b', which is 0x62,
  // gives 3 and later 2. Lowering the case makes a text in capitals come to the same checksum.
  for (const char character : prefix) feed(ascii_lower_case(character) >> DIGIT_BITS);
  feed(0);
  for (const char character : prefix) feed(ascii_lower_case(character) & DIGIT_MASK);
  for (const std::uint8_t digit : digits) feed(digit);
  return remainder;
}

/// The same bits in groups of another width; zeros fill up the last group.
SecretBytes regroup(ByteView groups, unsigned from, unsigned to) {
  const unsigned mask = (1U << to) - 1;
  SecretBytes result;
  unsigned pending = 0;
  unsigned bits = 0;
  for (const std::uint8_t group : groups) {
    // Bits already written are not cleared. They move up and may fall off the top, which does no
    // harm because the mask drops them when a group is taken.
    pending = pending << from | group;
    for (bits += from; bits >= to; bits -= to)
      result.push_back(static_cast<std::uint8_t>(pending >> (bits - to) & mask));
  }
  // The byte 0xFF, for example, gives the digit 31 and leaves three bits, which are shifted up by
  // two to make 28.
  if (bits > 0) result.push_back(static_cast<std::uint8_t>(pending << (to - bits) & mask));
  return result;
}

std::optional<SecretBytes> whole_bytes(ByteView digits) {
  // Two digits are 10 bits: one byte and 2 spare. Three digits are 15 bits with 7 spare, so the
  // last digit was not needed and the text is refused.
  const std::size_t spare_bits = digits.size() * DIGIT_BITS % BYTE_BITS;
  SecretBytes bytes = regroup(digits, DIGIT_BITS, BYTE_BITS);
  if (spare_bits == 0) return bytes;
  // `regroup` put the spare bits into an extra last byte, which must be zero, as encoding fills up
  // with zeros. Empty data has already returned above, so `back()` has a byte to read.
  if (spare_bits >= DIGIT_BITS || bytes.back() != 0) return std::nullopt;
  bytes.pop_back();
  return bytes;
}

bool is_printable_in_one_case(std::string_view text) {
  const auto has = [&](std::uint8_t first, std::uint8_t last) {
    return std::ranges::any_of(bytes_of(text),
                               [&](std::uint8_t byte) { return byte >= first && byte <= last; });
  };
  return !has(0, ' ') && !has('~' + 1, 0xFF) && !(has('a', 'z') && has('A', 'Z'));
}

}  // namespace

std::string to_bech32(std::string_view prefix, ByteView data, Bech32Checksum checksum) {
  SecretBytes digits = regroup(data, BYTE_BITS, DIGIT_BITS);
  // Six zero digits hold the checksum's place while the remainder is taken; the loop below then
  // overwrites them.
  digits.resize(digits.size() + CHECKSUM_DIGITS);
  std::uint32_t check = remainder_of(prefix, digits) ^ static_cast<std::uint32_t>(checksum);
  // Fills in from the last digit backwards, five bits at a time. It may stop early once `check` is
  // zero, because the digits not reached are zero already. The 30 bits never need more than six
  // digits.
  for (auto digit = digits.rbegin(); check != 0; ++digit, check >>= DIGIT_BITS) *digit = check & DIGIT_MASK;

  std::string text = std::string(prefix) + SEPARATOR;
  for (const std::uint8_t digit : digits) text += ALPHABET[digit];
  return text;
}

std::optional<Bech32> from_bech32(std::string_view text) {
  // The last '1' is the separator: a prefix may contain that character, but the digits' alphabet
  // does not. If there is none, `npos` exceeds the prefix limit and the text is refused below.
  const std::size_t separator = text.rfind(SEPARATOR);
  if (separator == 0 || separator > MAX_PREFIX_SIZE || !is_printable_in_one_case(text)) return std::nullopt;
  const std::string_view prefix = text.substr(0, separator);

  SecretBytes digits;
  for (const char character : text.substr(separator + 1)) {
    const std::size_t digit = ALPHABET.find(ascii_lower_case(character));
    if (digit == std::string_view::npos) return std::nullopt;
    digits.push_back(static_cast<std::uint8_t>(digit));
  }
  // Guards the subtraction below, which leaves the checksum out of the data.
  if (digits.size() < CHECKSUM_DIGITS) return std::nullopt;

  // The enum has a fixed underlying type, so it can hold any remainder, and the comparison that
  // follows sorts out the two valid ones.
  const auto checksum = static_cast<Bech32Checksum>(remainder_of(prefix, digits));
  if (checksum != Bech32Checksum::Classic && checksum != Bech32Checksum::Modified) return std::nullopt;
  auto data = whole_bytes(ByteView(digits).first(digits.size() - CHECKSUM_DIGITS));
  if (!data) return std::nullopt;
  return Bech32{std::string(prefix), checksum, std::move(*data)};
}

}  // namespace platform
