#include "platform/codec/hex.h"

#include <sodium.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform {
namespace {

constexpr std::string_view DIGITS = "0123456789abcdef";
constexpr std::string_view UPPER_DIGITS = "0123456789ABCDEF";
constexpr std::uint8_t NOT_A_DIGIT = 0xFF;

constexpr ByteArray<256> DIGIT_VALUES = [] {
  ByteArray<256> values{};
  values.fill(NOT_A_DIGIT);
  for (std::size_t value = 0; value < DIGITS.size(); ++value)
    values[DIGITS[value]] = values[UPPER_DIGITS[value]] = static_cast<std::uint8_t>(value);
  return values;
}();

}  // namespace

std::string to_hex(ByteView bytes) {
  std::string text(bytes.size() * 2, '\0');
  char* next = text.data();
  for (const std::uint8_t byte : bytes) {
    *next++ = DIGITS[byte >> 4];
    *next++ = DIGITS[byte & 0x0F];
  }
  return text;
}

namespace {

#if defined(__x86_64__)
/// Sixteen digits at a time, into as many whole eights of bytes as `target` holds. Answers how many bytes it
/// wrote, and in `valid` whether every digit it read was one.
__attribute__((target("ssse3"))) std::size_t from_hex_by_vector(std::string_view text,
                                                                std::span<std::uint8_t> target, bool& valid) {
  const auto each = [](char byte) { return _mm_set1_epi8(byte); };
  const __m128i weights =
      _mm_set1_epi16(0x0110);  // Sixteen times the first digit of a pair, once the second.
  __m128i bad = _mm_setzero_si128();
  std::size_t done = 0;
  for (; done + 8 <= target.size(); done += 8) {
    const __m128i digits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.substr(2 * done).data()));
    // The comparisons are signed, so bytes from 0x80 up are neither digits nor letters.
    const __m128i is_digit =
        _mm_and_si128(_mm_cmpgt_epi8(digits, each('0' - 1)), _mm_cmplt_epi8(digits, each('9' + 1)));
    const __m128i lower = _mm_or_si128(digits, each(0x20));
    const __m128i is_letter =
        _mm_and_si128(_mm_cmpgt_epi8(lower, each('a' - 1)), _mm_cmplt_epi8(lower, each('f' + 1)));
    const __m128i values = _mm_or_si128(_mm_and_si128(is_digit, _mm_sub_epi8(digits, each('0'))),
                                        _mm_and_si128(is_letter, _mm_sub_epi8(lower, each('a' - 10))));
    bad = _mm_or_si128(bad, _mm_andnot_si128(_mm_or_si128(is_digit, is_letter), each(-1)));
    const __m128i pairs = _mm_maddubs_epi16(values, weights);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(target.data() + done), _mm_packus_epi16(pairs, pairs));
  }
  valid = _mm_movemask_epi8(bad) == 0;
  return done;
}
#endif

}  // namespace

bool from_hex_into(std::string_view text, std::span<std::uint8_t> target) {
  if (text.size() != target.size() * 2) return false;
  bool valid = true;
  std::size_t done = 0;
#if defined(__x86_64__)
  // Whole blocks come through here: about 9 kB of digits for each shielded output.
  static const bool has_vectors = __builtin_cpu_supports("ssse3");
  if (has_vectors) done = from_hex_by_vector(text, target, valid);
#endif
  // The loop has no branch: a bad digit is noticed at the end.
  const std::uint8_t* next = bytes_of(text).data() + 2 * done;
  unsigned seen = 0;
  for (std::uint8_t& byte : target.subspan(done)) {
    const unsigned high = DIGIT_VALUES[*next++];
    const unsigned low = DIGIT_VALUES[*next++];
    seen |= high | low;
    byte = static_cast<std::uint8_t>(high << 4 | low);
  }
  return valid && seen != NOT_A_DIGIT;
}

std::optional<Bytes> from_hex(std::string_view text) {
  Bytes bytes(text.size() / 2);
  if (!from_hex_into(text, bytes)) return std::nullopt;
  return bytes;
}

std::string to_reversed_hex(Bytes32 hash) {
  std::ranges::reverse(hash);
  return to_hex(hash);
}

std::optional<Bytes32> from_reversed_hex(std::string_view text) {
  auto hash = from_hex<32>(text);
  if (hash) std::ranges::reverse(*hash);
  return hash;
}

SecretString secret_to_hex(ByteView bytes) {
  SecretString text;
  text.resize(bytes.size() * 2 + 1);  // libsodium ends the text with a zero.
  sodium_bin2hex(text.data(), text.size(), bytes.data(), bytes.size());
  text.resize(text.size() - 1);
  return text;
}

std::optional<SecretBytes> secret_from_hex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  SecretBytes bytes(text.size() / 2);
  if (!text.empty() &&
      sodium_hex2bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, nullptr, nullptr) != 0)
    return std::nullopt;
  return bytes;
}

}  // namespace platform
