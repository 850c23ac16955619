/*
 * Turns a passphrase and a phrase into the byte strings they may have in memory, and finds copies
 * of those strings in memory that arrives piece by piece. patterns_of builds the list through
 * add_encodings, which refuses text that is not UTF-8 on the way. A Scanner prepares a bit filter
 * and a table sorted by hash once, and its scans then only read them. A Stream puts each piece
 * behind the kept end of the last one and scans both together, so room must come before each call
 * of searched, which uses the address and kept length that room leaves.
 */
#include "tests/memory_search/patterns.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace test::memory {
namespace {

// Decodes strictly and throws at the first bad sequence, so that add_encodings can derive the
// other encodings without checking the code points again.
std::vector<char32_t> code_points_of(std::string_view text) {
  std::vector<char32_t> points;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80         ? 1
                               : lead >> 5 == 0x6  ? 2
                               : lead >> 4 == 0xE  ? 3
                               : lead >> 3 == 0x1E ? 4
                                                   : 0;
    if (length == 0 || at + length > text.size()) throw std::invalid_argument("not UTF-8");
    // The mask leaves the payload of the lead byte: five bits in a sequence of two bytes, four in
    // three, three in four. For C3 A9 that is 0xC3 & 0x1F = 3, and the loop below makes 3 << 6 |
    // 0x29 = 0xE9 of it.
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t next = 1; next < length; ++next) {
      const auto byte = static_cast<unsigned char>(text[at + next]);
      if (byte >> 6 != 0x2) throw std::invalid_argument("not UTF-8");
      point = point << 6 | (byte & 0x3F);
    }
    // Indexed by length, to refuse a sequence longer than its value needs: C0 AF decodes to 0x2F,
    // below the 0x80 where two bytes begin.
    constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < SMALLEST[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
      throw std::invalid_argument("not UTF-8");
    points.push_back(point);
    at += length;
  }
  return points;
}

void append_utf16le(std::string& bytes, char32_t unit) {
  bytes += static_cast<char>(unit & 0xFF);
  bytes += static_cast<char>(unit >> 8);
}

void add_encodings(std::vector<Pattern>& patterns, const std::string& name, std::string_view utf8) {
  const std::vector<char32_t> points = code_points_of(utf8);
  std::string utf16;
  for (const char32_t point : points) {
    if (point < 0x10000) {
      append_utf16le(utf16, point);
    } else {
      // Ten bits go into each half of the pair. For U+1F511 the remainder is 0xF511, which gives
      // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x111 = 0xDD11.
      append_utf16le(utf16, 0xD800 + ((point - 0x10000) >> 10));
      append_utf16le(utf16, 0xDC00 + ((point - 0x10000) & 0x3FF));
    }
  }
  patterns.push_back({name, "UTF-8", std::string(utf8)});
  patterns.push_back({name, "UTF-16LE", utf16});
  const bool beyond_ascii = std::ranges::any_of(points, [](char32_t point) { return point >= 0x80; });
  const bool fits_latin1 = std::ranges::all_of(points, [](char32_t point) { return point <= 0xFF; });
  if (beyond_ascii && fits_latin1) {
    std::string latin1;
    for (const char32_t point : points) latin1 += static_cast<char>(point);
    patterns.push_back({name, "Latin-1", latin1});
  }
}

// The words are views into the text, which must outlive them. Leading, trailing and repeated
// spaces yield no empty words.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  constexpr std::string_view SPACE = " \t\n";
  for (std::size_t at = text.find_first_not_of(SPACE); at != std::string_view::npos;
       at = text.find_first_not_of(SPACE, at)) {
    // The last word may have no space after it; the npos found then is cut to the size of the
    // text, which also ends the loop.
    const std::size_t end = std::min(text.find_first_of(SPACE, at), text.size());
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

}  // namespace

std::vector<Pattern> patterns_of(std::string_view passphrase, std::string_view phrase) {
  constexpr std::size_t RUN = 3;
  std::vector<Pattern> patterns;
  if (!passphrase.empty()) {
    // This counts bytes of UTF-8, not characters.
    if (passphrase.size() < SHORTEST) throw std::invalid_argument("a passphrase too short to look for");
    add_encodings(patterns, "passphrase", passphrase);
  }
  if (!phrase.empty()) {
    const std::vector<std::string_view> words = words_of(phrase);
    if (words.size() < RUN) throw std::invalid_argument("a phrase of fewer than three words");
    // As the toolkit shows them, as a page's script writes an array of them in JSON and joins one, and as a
    // page lists them one a line.
    struct Form {
      std::string_view suffix, quote, separator;
    };
    constexpr Form FORMS[] = {
        {"", "", " "}, {" as JSON", "\"", ","}, {" with commas", "", ","}, {" one a line", "", "\n"}};
    // The runs overlap, so four words give 1-3 and 2-4, and a word inside a longer phrase is part
    // of up to three runs.
    for (std::size_t first = 0; first + RUN <= words.size(); ++first) {
      for (const Form& form : FORMS) {
        std::string run;
        for (std::size_t next = first; next < first + RUN; ++next) {
          if (next != first) run += form.separator;
          ((run += form.quote) += words[next]) += form.quote;
        }
        add_encodings(patterns, fmt::format("words {}-{}{}", first + 1, first + RUN, form.suffix), run);
      }
    }
    // As the check of the phrase hands back each word that was picked for a position.
    for (std::size_t index = 0; index < words.size(); ++index) {
      add_encodings(patterns, fmt::format("word {} as an answer", index + 1),
                    fmt::format("\"w\":\"{}\"", words[index]));
    }
  }
  if (patterns.empty()) throw std::invalid_argument("nothing to look for");
  return patterns;
}

Scanner::Scanner(std::vector<Pattern> patterns)
    : patterns_(std::move(patterns)), filter_((std::size_t{1} << HASH_BITS) / 64) {
  if (patterns_.empty()) throw std::invalid_argument("nothing to look for");
  std::size_t shortest = SIZE_MAX;
  for (const Pattern& pattern : patterns_) {
    // Needed even after the check in patterns_of, since an encoding can be shorter than the UTF-8
    // it came from: "éé" has four bytes there but two in Latin-1.
    if (pattern.bytes.size() < SHORTEST) throw std::invalid_argument("a pattern too short to look for");
    shortest = std::min(shortest, pattern.bytes.size());
    longest_ = std::max(longest_, pattern.bytes.size());
  }
  // With a shortest pattern of eight bytes the step is 5. A copy that begins at 13 is then met at
  // position 15, through the candidate of offset 2.
  step_ = shortest - SHORTEST + 1;
  for (std::size_t index = 0; index < patterns_.size(); ++index) {
    for (std::size_t offset = 0; offset < step_; ++offset) {
      std::uint32_t four = 0;
      // The offset is at most shortest - SHORTEST, so these four bytes lie within even the
      // shortest pattern.
      std::memcpy(&four, patterns_[index].bytes.data() + offset, sizeof four);
      const std::uint32_t bucket = hash(four);
      filter_[bucket / 64] |= std::uint64_t{1} << bucket % 64;
      candidates_.push_back({bucket, four, offset, index});
    }
  }
  // scan finds the candidates of a bucket by binary search, which needs this order.
  std::ranges::sort(candidates_, {}, &Candidate::hash);
}

std::vector<Scanner::Match> Scanner::scan(std::string_view bytes, std::size_t carried) const {
  std::vector<Match> matches;
  const char* data = bytes.data();
  const std::uint64_t* filter = filter_.data();  // Unchecked: this loop is the search's hot path.
  for (std::size_t at = 0; at + SHORTEST <= bytes.size(); at += step_) {
    std::uint32_t four = 0;
    std::memcpy(&four, data + at, sizeof four);
    const std::uint32_t bucket = hash(four);
    // A clear bit proves that no candidate has this hash; a set one may be a collision, so the
    // four bytes and then the whole pattern are compared below.
    if ((filter[bucket / 64] >> bucket % 64 & 1) == 0) continue;
    const auto [first, last] = std::ranges::equal_range(candidates_, bucket, {}, &Candidate::hash);
    for (const Candidate& candidate : std::ranges::subrange(first, last)) {
      // An offset beyond the position would put the start before the data, and the unsigned
      // subtraction below would wrap.
      if (candidate.four != four || candidate.offset > at) continue;
      const std::size_t start = at - candidate.offset;
      const std::string& pattern = patterns_[candidate.pattern].bytes;
      const std::size_t end = start + pattern.size();
      if (end <= bytes.size() && end > carried &&
          std::memcmp(data + start, pattern.data(), pattern.size()) == 0)
        matches.push_back({start, candidate.pattern});
    }
  }
  // Matches arrive by position looked at, not by start: a single position can yield several
  // starts, one for each candidate offset that fits.
  std::ranges::sort(matches, {}, &Match::offset);
  return matches;
}

// At most longest() - 1 bytes are kept, so a full piece always fits behind them. The scanner is
// held by reference and must outlive the stream.
Stream::Stream(const Scanner& scanner, std::size_t piece_size)
    : scanner_(scanner), piece_size_(piece_size), buffer_(scanner.longest() - 1 + piece_size) {}

std::span<char> Stream::room(std::uint64_t address) {
  // After a gap the kept bytes no longer adjoin the piece, and joining them would report a copy
  // that is not in memory.
  if (address != kept_end_) kept_ = 0;
  address_ = address;
  return {buffer_.data() + kept_, piece_size_};
}

std::vector<Stream::Hit> Stream::searched(std::size_t size) {
  const std::size_t total = kept_ + size;
  std::vector<Hit> hits;
  for (const Scanner::Match& match : scanner_.scan({buffer_.data(), total}, kept_))
    hits.push_back({address_ - kept_ + match.offset, match.pattern});

  // A copy that begins before what is kept has been found whole; one that begins in it may end in the next
  // piece, and is found then, once, since it ends beyond what that call is told was searched.
  const std::size_t keep = std::min(scanner_.longest() - 1, total);
  // The two ranges overlap when more than half of the bytes are kept, as with small pieces, hence
  // memmove.
  std::memmove(buffer_.data(), buffer_.data() + total - keep, keep);
  kept_ = keep;
  kept_end_ = address_ + size;
  return hits;
}

}  // namespace test::memory
