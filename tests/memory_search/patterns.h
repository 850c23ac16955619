// What the search looks for, and the search itself over memory that arrives in pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace test::memory {

struct Pattern {
  std::string name;      ///< "passphrase", or "words 4-6" of the phrase, or "words 4-6 as JSON" and so on.
  std::string encoding;  ///< "UTF-8", "UTF-16LE" or "Latin-1".
  std::string bytes;
};

/// The scanner filters on this many bytes, and anything shorter would turn up by chance.
inline constexpr std::size_t SHORTEST = 4;

/// The passphrase, and each run of three consecutive words of the phrase in the forms that text, pages and
/// the script engine keep them in: joined by single spaces ("words 1-3"), as JSON strings joined by commas
/// ("words 1-3 as JSON", `"red","green","blue"`), joined by commas alone ("words 1-3 with commas") and one
/// a line ("words 1-3 one a line"); and each word as a picked answer of the check of the phrase ("word 5 as
/// an answer", `"w":"red"`). Each is in UTF-8 and in UTF-16LE: the toolkit keeps text in UTF-8, and the
/// script engine in Latin-1 when every character fits in eight bits and in UTF-16 otherwise. For ASCII
/// Latin-1 is UTF-8, so a Latin-1 form is added only for text beyond ASCII that fits it. Either text may be
/// empty. Throws std::invalid_argument for text that is not UTF-8, a passphrase shorter than `SHORTEST`
/// bytes, a phrase of fewer than three words or nothing at all to look for.
std::vector<Pattern> patterns_of(std::string_view passphrase, std::string_view phrase);

/// Finds all patterns in one pass that looks at four bytes only every few positions. With `step` one less
/// than the shortest pattern's length beyond those four, every copy of a pattern holds, at one of its first
/// `step` offsets, exactly one position that is looked at. So a pattern's four bytes at each of those offsets
/// go into a filter, a bit for each hash, and the patterns are compared only where the filter says that one
/// could lie.
class Scanner {
 public:
  explicit Scanner(std::vector<Pattern> patterns);

  struct Match {
    std::size_t offset = 0;
    std::size_t pattern = 0;  ///< Its index in `patterns()`.
    friend bool operator==(const Match&, const Match&) = default;
  };

  /// Each copy in `bytes` that ends beyond their first `carried` bytes, which an earlier call has searched,
  /// in order of offset.
  std::vector<Match> scan(std::string_view bytes, std::size_t carried = 0) const;

  const std::vector<Pattern>& patterns() const { return patterns_; }
  std::size_t longest() const { return longest_; }

 private:
  static constexpr int HASH_BITS = 16;
  static std::uint32_t hash(std::uint32_t four) { return (four * 0x9E3779B1U) >> (32 - HASH_BITS); }

  struct Candidate {
    std::uint32_t hash = 0;
    std::uint32_t four = 0;  ///< The pattern's bytes at `offset`.
    std::size_t offset = 0;
    std::size_t pattern = 0;
  };

  std::vector<Pattern> patterns_;
  std::size_t longest_ = 0;
  std::size_t step_ = 1;
  std::vector<std::uint64_t> filter_;  ///< A bit for the hash of each candidate.
  std::vector<Candidate> candidates_;  ///< By hash.
};

/// Memory that is read in pieces and searched as one wherever a piece directly follows the last, so that a
/// copy across their seam is found, and found once.
class Stream {
 public:
  Stream(const Scanner& scanner, std::size_t piece_size);

  struct Hit {
    std::uint64_t address = 0;
    std::size_t pattern = 0;
  };

  /// Room for the piece of up to `piece_size` bytes that lies at `address`.
  std::span<char> room(std::uint64_t address);
  /// Searches the first `size` bytes put into the room.
  std::vector<Hit> searched(std::size_t size);

 private:
  const Scanner& scanner_;
  std::size_t piece_size_;
  std::vector<char> buffer_;  ///< The end of the last piece, then room for the next.
  std::size_t kept_ = 0;
  std::uint64_t kept_end_ = 0;  ///< The address just beyond what is kept.
  std::uint64_t address_ = 0;   ///< Of the piece in the room.
};

}  // namespace test::memory
