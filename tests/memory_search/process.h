// The processes of a tree, held still while their memory is read through /proc and searched.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/memory_search/patterns.h"

namespace test::memory {

struct Mapping {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::string permissions;  ///< As the kernel lists them, such as "rw-p".
  std::string path;         ///< Or "[anon]".

  /// The kernel's pages of clock data and its old system call page, which a process's memory file does not
  /// show. Nothing of the process's own can stand there.
  bool may_be_unreadable() const;
};

/// The process `root` and all its descendants but `excluded`, parents before their children; nothing when
/// `root` does not exist.
std::vector<pid_t> tree_of(pid_t root, pid_t excluded);

/// Stops every process of a tree, so that nothing moves while it is read, and lets them go on at the end,
/// also when this program is ended by a signal or crashes. Processes that something else had stopped are
/// left stopped. A shell that started one of them notices that it stopped.
class Freeze {
 public:
  Freeze(pid_t root, pid_t excluded);
  Freeze(const Freeze&) = delete;
  Freeze& operator=(const Freeze&) = delete;
  ~Freeze();

  /// All of the tree, stopped or not.
  const std::vector<pid_t>& processes() const { return processes_; }
  /// What kept it from stopping them all.
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  std::vector<pid_t> processes_;
  std::vector<std::string> problems_;
};

/// Copies found, and what could not be read, in the memory of one process.
struct ProcessSearch {
  pid_t pid = 0;
  std::string name;
  bool ended = false;       ///< It ended before or while it was read, and its memory with it.
  std::uint64_t bytes = 0;  ///< Read and searched.
  std::vector<Mapping> mappings;

  struct Found {
    std::size_t count = 0;
    std::vector<std::uint64_t> first;  ///< The addresses of the first few.
  };
  std::vector<Found> found;  ///< By pattern.

  struct Unread {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::string reason;
  };
  std::vector<Unread> unread;
  std::vector<std::string> errors;  ///< What kept parts of its memory from being found or read at all.

  /// Nothing for an address outside every mapping.
  const Mapping* mapping_at(std::uint64_t address) const;
};

inline constexpr std::size_t ADDRESSES_KEPT = 4;

/// Reads every page of every mapping that is in memory or swapped out, as the process's page map tells,
/// however large the mapping and whatever its protection, and searches each run of adjacent pages as one.
ProcessSearch search_process(pid_t pid, const Scanner& scanner);

}  // namespace test::memory
