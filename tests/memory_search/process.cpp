#include "tests/memory_search/process.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <thread>

namespace test::memory {
namespace {

namespace fs = std::filesystem;

const std::uint64_t PAGE = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
/// Memory is read in pieces of this size, at which a read costs little more than its copying.
constexpr std::uint64_t PIECE = 4 << 20;
constexpr std::uint64_t PRESENT = std::uint64_t{1} << 63;
constexpr std::uint64_t SWAPPED = std::uint64_t{1} << 62;

fs::path folder_of(pid_t pid) { return fmt::format("/proc/{}", pid); }

class File {
 public:
  explicit File(const fs::path& path) : descriptor_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  explicit operator bool() const { return descriptor_ >= 0; }
  int get() const { return descriptor_; }

 private:
  int descriptor_;
};

/// Reads until the end or an error, and answers what it read, or -1 with errno when it read nothing.
ssize_t read_at(int descriptor, void* into, std::size_t size, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got =
        pread(descriptor, static_cast<char*>(into) + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && done == 0) return -1;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

/// The whole of a small file of /proc; nothing, with errno, when it cannot be read.
std::optional<std::string> read_file(const fs::path& path) {
  const File file(path);
  if (!file) return std::nullopt;
  std::string text;
  for (char buffer[4096];;) {
    const ssize_t got = read(file.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

struct Status {
  char state = 0;
  pid_t parent = 0;
};

/// Of /proc/PID/stat, or of a thread's in /proc/PID/task; the name in brackets may hold any character.
std::optional<Status> status_in(const fs::path& stat_file) {
  const std::optional<std::string> text = read_file(stat_file);
  if (!text) return std::nullopt;
  const std::size_t name_end = text->rfind(')');
  Status status;
  if (name_end == std::string::npos ||
      std::sscanf(text->c_str() + name_end + 1, " %c %d", &status.state, &status.parent) != 2)
    return std::nullopt;
  return status;
}

bool stands_still(char state) { return state == 'T' || state == 't' || state == 'Z' || state == 'X'; }

/// Once it has ended, a process is gone or a zombie, which holds no memory.
bool has_ended(pid_t pid) {
  const std::optional<Status> status = status_in(folder_of(pid) / "stat");
  return !status || status->state == 'Z' || status->state == 'X';
}

bool all_threads_still(pid_t pid) {
  std::error_code error;
  for (const fs::directory_entry& task : fs::directory_iterator(folder_of(pid) / "task", error)) {
    const std::optional<Status> status = status_in(task.path() / "stat");
    if (status && !stands_still(status->state)) return false;
  }
  return true;
}

std::vector<Mapping> parse_mappings(const std::string& text) {
  std::vector<Mapping> mappings;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    Mapping mapping;
    char permissions[8] = {};
    int path_at = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx %7s %*x %*x:%*x %*u %n", &mapping.start, &mapping.end, permissions,
                    &path_at) < 3)
      continue;
    mapping.permissions = permissions;
    mapping.path =
        path_at > 0 && static_cast<std::size_t>(path_at) < line.size() ? line.substr(path_at) : "[anon]";
    mappings.push_back(mapping);
  }
  return mappings;
}

/// Reads the pages of each mapping that are in memory or swapped out, in order of address. Pages that adjoin
/// are read as one run, in pieces, and searched across the seams of the pieces and of the mappings.
class Reader {
 public:
  Reader(ProcessSearch& search, const Scanner& scanner, int page_map, int memory)
      : search_(search), page_map_(page_map), memory_(memory), stream_(scanner, PIECE), entries_(ENTRIES) {}

  /// False when the process ended meanwhile.
  bool take_pages_of(const Mapping& mapping) {
    for (std::uint64_t page = mapping.start; page < mapping.end;) {
      const std::size_t count = std::min<std::uint64_t>(ENTRIES, (mapping.end - page) / PAGE);
      const std::size_t size = count * sizeof entries_[0];
      const ssize_t got = read_at(page_map_, entries_.data(), size, page / PAGE * sizeof entries_[0]);
      if (got != static_cast<ssize_t>(size)) {
        const std::string reason = got < 0 ? std::strerror(errno) : "not in the page map";
        if (has_ended(search_.pid)) return false;
        record_unread(page, mapping.end, reason);
        return true;
      }
      for (std::size_t index = 0; index < count; ++index)
        if ((entries_[index] & (PRESENT | SWAPPED)) != 0) take(page + index * PAGE);
      page += count * PAGE;
    }
    return true;
  }

  /// Reads and searches the pages taken and not read yet.
  void read_taken() {
    for (std::uint64_t at = start_; at < end_ && !search_.ended;) {
      const std::span<char> room = stream_.room(at);
      const ssize_t got = read_at(memory_, room.data(), end_ - at, at);
      if (got > 0) {
        note(stream_.searched(static_cast<std::size_t>(got)));
        search_.bytes += static_cast<std::uint64_t>(got);
        at += static_cast<std::uint64_t>(got);
      } else if (got == 0) {
        search_.ended = true;  // The kernel answers nothing at all once the process's memory is gone.
      } else {
        record_unread(at, at + PAGE, std::strerror(errno));
        at += PAGE;
      }
    }
    start_ = end_;
  }

 private:
  static constexpr std::size_t ENTRIES = 1 << 16;  ///< Of the page map, read at once.

  void take(std::uint64_t page) {
    if (page != end_ || end_ - start_ >= PIECE) {
      read_taken();
      start_ = page;
    }
    end_ = page + PAGE;
  }

  void record_unread(std::uint64_t start, std::uint64_t end, const std::string& reason) {
    if (!search_.unread.empty() && search_.unread.back().end == start &&
        search_.unread.back().reason == reason)
      search_.unread.back().end = end;
    else
      search_.unread.emplace_back(start, end, reason);
  }

  void note(const std::vector<Stream::Hit>& hits) {
    for (const Stream::Hit& hit : hits) {
      ProcessSearch::Found& found = search_.found[hit.pattern];
      ++found.count;
      if (found.first.size() < ADDRESSES_KEPT) found.first.push_back(hit.address);
    }
  }

  ProcessSearch& search_;
  int page_map_;
  int memory_;
  Stream stream_;
  std::vector<std::uint64_t> entries_;
  std::uint64_t start_ = 0;  ///< Of the pages taken and not read yet, which adjoin.
  std::uint64_t end_ = 0;
};

// What a handler of a fatal signal needs to let the stopped processes go on.
constexpr std::size_t MOST_STOPPED = 4096;
std::array<std::atomic<pid_t>, MOST_STOPPED> stopped;
std::atomic<std::size_t> stopped_count{0};

void resume_stopped() noexcept {
  for (std::size_t index = stopped_count.exchange(0); index-- > 0;) kill(stopped[index].load(), SIGCONT);
}

extern "C" void resume_and_end(int signal) {
  resume_stopped();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

constexpr std::array ENDING_SIGNALS = {SIGHUP,  SIGINT, SIGQUIT, SIGILL,  SIGABRT, SIGFPE,
                                       SIGSEGV, SIGBUS, SIGPIPE, SIGTERM, SIGALRM};
/// A search that hangs, on memory that a read waits for forever, must not hold the tree still forever.
constexpr unsigned SECONDS_STOPPED = 300;
constexpr std::chrono::seconds PATIENCE_TO_STOP{10};
/// Each pass waits for what the last one stopped, and finds what they started meanwhile.
constexpr int STOPPING_PASSES = 20;

}  // namespace

bool Mapping::may_be_unreadable() const {
  return path == "[vvar]" || path == "[vvar_vclock]" || path == "[vsyscall]";
}

std::vector<pid_t> tree_of(pid_t root, pid_t excluded) {
  std::multimap<pid_t, pid_t> children;
  bool found_root = false;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    if (name.empty() || !std::ranges::all_of(name, [](char c) { return c >= '0' && c <= '9'; })) continue;
    const auto pid = static_cast<pid_t>(std::stol(name));
    const std::optional<Status> status = status_in(entry.path() / "stat");
    if (!status) continue;
    found_root = found_root || pid == root;
    children.emplace(status->parent, pid);
  }
  if (!found_root || root == excluded) return {};
  std::vector<pid_t> tree{root};
  for (std::size_t next = 0; next < tree.size(); ++next)
    for (auto [child, end] = children.equal_range(tree[next]); child != end; ++child)
      if (child->second != excluded) tree.push_back(child->second);
  return tree;
}

Freeze::Freeze(pid_t root, pid_t excluded) {
  for (const int signal : ENDING_SIGNALS) std::signal(signal, resume_and_end);
  alarm(SECONDS_STOPPED);

  std::set<pid_t> seen;
  for (int pass = 0; pass < STOPPING_PASSES; ++pass) {
    processes_ = tree_of(root, excluded);
    bool grew = false;
    for (const pid_t pid : processes_) {
      if (!seen.insert(pid).second) continue;
      grew = true;
      const std::optional<Status> status = status_in(folder_of(pid) / "stat");
      if (!status || stands_still(status->state)) continue;
      const std::size_t index = stopped_count.load();
      if (index == MOST_STOPPED) {
        problems_.push_back(fmt::format("process {} was not stopped: too many processes", pid));
        continue;
      }
      stopped[index] = pid;  // Before the signal, so that a crash right after it lets the process go on.
      stopped_count = index + 1;
      kill(pid, SIGSTOP);
    }
    if (!grew) return;

    const auto deadline = std::chrono::steady_clock::now() + PATIENCE_TO_STOP;
    for (std::size_t index = 0; index < stopped_count.load(); ++index) {
      while (!all_threads_still(stopped[index]) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (!all_threads_still(stopped[index]))
        problems_.push_back(
            fmt::format("process {} did not stop, so its memory may have changed while it was read",
                        stopped[index].load()));
    }
  }
  problems_.emplace_back("the tree of processes went on growing while it was being stopped");
}

Freeze::~Freeze() {
  resume_stopped();
  alarm(0);
  for (const int signal : ENDING_SIGNALS) std::signal(signal, SIG_DFL);
}

const Mapping* ProcessSearch::mapping_at(std::uint64_t address) const {
  const auto after = std::ranges::upper_bound(mappings, address, {}, &Mapping::start);
  if (after == mappings.begin() || std::prev(after)->end <= address) return nullptr;
  return &*std::prev(after);
}

ProcessSearch search_process(pid_t pid, const Scanner& scanner) {
  ProcessSearch search{.pid = pid};
  search.found.resize(scanner.patterns().size());
  const auto cannot_read = [&](const char* what) {
    const int error = errno;
    search.ended = has_ended(pid);
    if (!search.ended)
      search.errors.push_back(fmt::format("its {} cannot be read: {}", what, std::strerror(error)));
    return search;
  };
  const fs::path folder = folder_of(pid);
  const std::optional<std::string> name = read_file(folder / "comm");
  if (!name) return cannot_read("name");
  search.name = name->substr(0, name->find('\n'));
  const std::optional<std::string> mappings = read_file(folder / "maps");
  if (!mappings) return cannot_read("mappings");
  search.mappings = parse_mappings(*mappings);
  const File page_map(folder / "pagemap");
  if (!page_map) return cannot_read("page map");
  const File memory(folder / "mem");
  if (!memory) return cannot_read("memory");

  Reader reader(search, scanner, page_map.get(), memory.get());
  for (const Mapping& mapping : search.mappings) {
    if (!reader.take_pages_of(mapping)) {
      search.ended = true;
      break;
    }
  }
  reader.read_taken();
  search.ended = search.ended || has_ended(pid);  // A zombie lists no mappings.
  return search;
}

}  // namespace test::memory
