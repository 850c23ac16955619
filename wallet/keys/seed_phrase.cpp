/*
 * Turns entropy into a recovery phrase and back, and stretches a phrase into the wallet seed.
 * Generating packs random bytes and a checksum into 11-bit word indexes; parsing normalises the
 * text, unpacks the entropy and spells it again to test the checksum. Both end in the private
 * constructor, so a phrase is built only from text that came through one of these two paths. The
 * seed comes from the words themselves, not from the entropy.
 */
#include "wallet/keys/seed_phrase.h"

#include <fmt/core.h>

#include "platform/crypto/hash.h"
#include "platform/crypto/kdf.h"
#include "platform/crypto/random.h"
#include "platform/text.h"
#include "wallet/keys/word_list.h"

namespace brimlet::keys {
namespace {

constexpr std::array<std::size_t, 5> WORD_COUNTS = {12, 15, 18, 21, 24};
constexpr std::size_t NEW_ENTROPY_SIZE = 32;

/// Three words spell four bytes of entropy and one bit of checksum.
constexpr std::size_t GROUP_WORDS = 3;
constexpr std::size_t GROUP_BYTES = 4;

constexpr std::string_view SEED_SALT = "mnemonic";
constexpr int SEED_ITERATIONS = 2048;

void append_word(SecretString& phrase, std::string_view word) {
  if (!phrase.empty()) phrase.push_back(' ');
  phrase.append(word);
}

/// The words that spell `entropy` and its checksum, most significant bit first.
SecretString phrase_of(const SecretBytes& entropy) {
  SecretBytes bits = entropy;
  // One hash byte is enough: the longest phrase, 24 words, takes 264 bits, which are 256 of
  // entropy and 8 of checksum. For 16 bytes of entropy the loop reads 12 words or 132 bits, so
  // only the top 4 bits of this byte count.
  bits.push_back(platform::sha256(entropy)[0]);

  SecretString phrase;
  for (std::size_t word = 0; word < entropy.size() / GROUP_BYTES * GROUP_WORDS; ++word) {
    std::size_t index = 0;
    for (std::size_t bit = word * BITS_PER_WORD; bit < (word + 1) * BITS_PER_WORD; ++bit)
      index = index << 1 | (bits[bit / 8] >> (7 - bit % 8) & 1U);
    append_word(phrase, ENGLISH_WORDS[index]);
  }
  return phrase;
}

/// The entropy that the words spell, whatever their checksum.
Result<SecretBytes> entropy_of(const std::vector<std::string_view>& words) {
  SecretBytes bits((words.size() * BITS_PER_WORD + 7) / 8);
  std::size_t bit = 0;
  for (const std::string_view word : words) {
    // The binary search relies on the sorted order of the list. It stops at the first entry not
    // below the word, so an unknown word shows up as an unequal entry or the end.
    const auto* const entry = std::ranges::lower_bound(ENGLISH_WORDS, word);
    if (entry == ENGLISH_WORDS.end() || *entry != word)
      return fail(error::InvalidSeedPhrase{fmt::format("mnemonic contains an unknown word: {}", word)});
    const auto index = entry - ENGLISH_WORDS.begin();
    for (std::size_t left = BITS_PER_WORD; left-- > 0; ++bit)
      bits[bit / 8] |= static_cast<std::uint8_t>((index >> left & 1) << (7 - bit % 8));
  }
  // Cuts the checksum off: 12 words fill 17 bytes and keep 16, 24 words fill 33 and keep 32.
  bits.resize(words.size() / GROUP_WORDS * GROUP_BYTES);
  return bits;
}

}  // namespace

SeedPhrase SeedPhrase::generate() {
  SecretBytes entropy(NEW_ENTROPY_SIZE);
  platform::fill_random(entropy);
  return SeedPhrase(phrase_of(entropy));
}

Result<SeedPhrase> SeedPhrase::parse(std::string_view text) {
  SecretString phrase;
  for (const std::string_view word : platform::split_white_space(text))
    append_word(phrase, platform::lower_case(word).view());

  const std::size_t count = std::ranges::count(phrase.view(), ' ') + 1;
  if (std::ranges::find(WORD_COUNTS, count) == WORD_COUNTS.end())
    return fail(error::InvalidSeedPhrase{fmt::format("expected 24 words (or 12/15/18/21), got {}", count)});

  // The checksum holds exactly when the entropy is spelt with the same words again.
  const SecretString decomposed = platform::nfkd(phrase.view());
  const SecretBytes entropy = TRY(entropy_of(platform::split_white_space(decomposed.view())));
  if (phrase_of(entropy) != decomposed)
    return fail(error::InvalidSeedPhrase{"mnemonic has an invalid checksum"});
  return SeedPhrase(std::move(phrase));
}

std::vector<SecretString> SeedPhrase::words() const {
  std::vector<SecretString> words;
  for (const std::string_view word : platform::split_white_space(text_.view())) words.emplace_back(word);
  return words;
}

Seed SeedPhrase::to_seed() const {
  // The phrase is the PBKDF2 password. The salt is the bare tag, because the passphrase that BIP
  // 39 appends to it is empty here.
  return platform::pbkdf2_hmac_sha512(platform::nfkd(text_.view()).bytes(), platform::bytes_of(SEED_SALT),
                                      SEED_ITERATIONS);
}

}  // namespace brimlet::keys
