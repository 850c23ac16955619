#pragma once

#include <array>
#include <string_view>

namespace brimlet::keys {

inline constexpr std::size_t BITS_PER_WORD = 11;
inline constexpr std::size_t WORD_LIST_SIZE = 1U << BITS_PER_WORD;

/// The English word list of BIP 39, in its own order, which is the alphabet's.
extern const std::array<std::string_view, WORD_LIST_SIZE> ENGLISH_WORDS;

}  // namespace brimlet::keys
