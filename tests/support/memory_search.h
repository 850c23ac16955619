// Searches the memory of a process tree for a passphrase and for runs of words of a recovery phrase. The
// search runs in a program of its own, memory-search, so that this process holds them only masked.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/masked.h"

namespace test {

struct MemoryLocation {
  std::uint64_t address = 0;
  std::string permissions;  ///< Of its mapping, such as "rw-p".
  std::string mapping;      ///< The mapped file, or "[heap]", "[stack]", "[anon]" and the like.
};

struct PatternHits {
  std::string pattern;   ///< "passphrase", or "words 4-6" of the phrase.
  std::string encoding;  ///< "UTF-8", "UTF-16LE" or "Latin-1".
  std::size_t count = 0;
  std::vector<MemoryLocation> first;  ///< Where the first few are.
};

struct UnreadMemory {
  MemoryLocation start;
  std::uint64_t bytes = 0;
  std::string reason;
  bool expected = false;  ///< The kernel's pages of clock data, which hold nothing of the process's own.
};

struct ProcessHits {
  pid_t pid = 0;
  std::string name;  ///< As /proc/PID/comm has it.
  std::uint64_t bytes_searched = 0;
  bool ended = false;             ///< Before or while it was searched, and its memory with it.
  std::vector<PatternHits> hits;  ///< Of the patterns found.
  std::vector<UnreadMemory> unread;
};

struct SearchReport {
  std::vector<std::string> patterns;   ///< What was looked for, such as "words 4-6 in UTF-16LE".
  std::vector<ProcessHits> processes;  ///< Parents before their children.
  std::vector<std::string> errors;     ///< What kept the search from being complete.

  bool complete() const { return errors.empty(); }
  std::size_t total_hits() const;
  /// Of one pattern, such as "passphrase" or "words 4-6", in every encoding and every process.
  std::size_t hits_of(std::string_view pattern) const;
  /// Nothing for a process that was not searched.
  const ProcessHits* process(pid_t pid) const;
  /// What was searched, every copy found with where it lies, and what was left unread.
  std::string describe() const;
};

/// Searches all memory of `root` and of each of its descendants, while they stand still, for the passphrase,
/// for every run of three consecutive words of the phrase and for each word as a picked answer, each in the
/// forms and encodings of tests/memory_search/patterns.h. An empty text is not looked for. A search that is
/// not complete fails the running test, so that finding nothing never stands for memory that was not read.
SearchReport search_memory(pid_t root, const Masked& passphrase, const Masked& phrase);

}  // namespace test
