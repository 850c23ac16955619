// The memory search finds a secret wherever a process of the tree keeps it, and nothing once it is gone.
#include <fcntl.h>
#include <fmt/core.h>
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/memory_search.h"

namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;
using testing::Pair;

constexpr auto PASSPHRASE = test::masked("Tallow-quince 84 harbour");
// The pattern names in the first test count through these 24 words from 1: words 4-6 are "cradle
// absurd niece" and words 10-12 "saddle hobby walnut".
constexpr auto PHRASE = test::masked(
    "lumber orbit velvet cradle absurd niece glimpse ferry tunnel saddle hobby walnut "
    "pioneer ribbon decade marble shiver throne gadget lottery ankle vapour mercy dwarf");

/// memory-holder, with a pipe to its input and one from its output.
class Holder {
 public:
  // Hands the secrets over as hex, because the arguments stay in the memory of both processes,
  // where plain text would be found as further copies.
  explicit Holder(const std::vector<std::string>& options = {}) {
    std::vector<std::string> command = {MEMORY_HOLDER, PASSPHRASE.hex(), PHRASE.hex()};
    command.insert(command.end(), options.begin(), options.end());
    // These point into the strings of `command`, which must not change or go before the spawn.
    // Without options there are three strings and four slots, the last for the null that ends the
    // list.
    std::vector<char*> arguments;
    arguments.reserve(command.size() + 1);
    for (std::string& argument : command) arguments.push_back(argument.data());
    arguments.push_back(nullptr);

    int input[2];
    int output[2];
    // Close-on-exec leaves the child only the two duplicates made below. If it inherited the write
    // end of its own input, closing `input_` would never show it an end of file.
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    if (posix_spawn(&pid_, MEMORY_HOLDER, &actions, nullptr, arguments.data(), environ) != 0)
      throw std::runtime_error("cannot start memory-holder");
    posix_spawn_file_actions_destroy(&actions);
    // With its own copy of the child's output end still open, this process would wait forever in
    // `read_line` after the child had ended, instead of seeing the end of file.
    close(input[0]);
    close(output[1]);
    input_ = input[1];
    output_ = fdopen(output[0], "r");
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  // The input is closed before the wait, so that a child blocked on reading it sees the end of
  // file and can leave. The wait also reaps it, which keeps it out of the process trees of later
  // tests.
  ~Holder() {
    close(input_);
    fclose(output_);
    waitpid(pid_, nullptr, 0);
  }

  // Blocks until a whole line has come, and drops its newline. A line of more than 254 characters
  // would arrive in pieces.
  std::string read_line() {
    char line[256] = {};
    if (!fgets(line, sizeof line, output_)) throw std::runtime_error("memory-holder ended");
    return std::string(line, strcspn(line, "\n"));
  }

  void send_line(std::string_view line) {
    const std::string text = std::string(line) + "\n";
    if (write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      throw std::runtime_error("memory-holder does not listen");
  }

 private:
  pid_t pid_ = 0;
  int input_ = -1;
  FILE* output_ = nullptr;
};

/// In every process: where each copy of a pattern in one encoding lies, and in which process.
std::vector<std::pair<pid_t, test::MemoryLocation>> copies(const test::SearchReport& report,
                                                           std::string_view pattern,
                                                           std::string_view encoding) {
  // Gathers the locations listed in `first`, not the hit counts, so a caller who needs the exact
  // number must check the totals as well.
  std::vector<std::pair<pid_t, test::MemoryLocation>> found;
  for (const test::ProcessHits& process : report.processes)
    for (const test::PatternHits& hits : process.hits)
      if (hits.pattern == pattern && hits.encoding == encoding)
        for (const test::MemoryLocation& location : hits.first) found.emplace_back(process.pid, location);
  return found;
}

TEST(MemorySearch, FindsEachCopyWhereverItLiesAndNoneOnceWiped) {
  Holder holder;
  std::istringstream placed(holder.read_line());
  pid_t holder_pid = 0;
  std::uint64_t heap = 0, reserved = 0, seam = 0, wide = 0, json = 0;
  // The process id is read as decimal and the rest as hexadecimal, since `std::hex` holds for all
  // later numbers: "12 7f00" gives 12 and 0x7f00.
  placed >> holder_pid >> std::hex >> heap >> reserved >> seam >> wide >> json;
  ASSERT_TRUE(placed) << "memory-holder said where its copies are in a way that cannot be read";

  // This process is the root, so that it is searched too: it must hold the secrets masked alone.
  const test::SearchReport held = test::search_memory(getpid(), PASSPHRASE, PHRASE);
  struct Copy {
    const char* pattern;
    const char* encoding;
    std::uint64_t address;
    const char* permissions;
  };
  // Each row must match exactly one copy over all processes, at the address the holder gave. The
  // "---p" row lies where the holder itself may not read, so it shows that protection does not
  // hide a copy.
  for (const Copy& copy :
       {Copy{"passphrase", "UTF-8", heap, "rw-p"}, Copy{"words 1-3", "UTF-8", reserved, "---p"},
        Copy{"words 4-6", "UTF-8", seam, "rw-p"}, Copy{"words 7-9", "UTF-16LE", wide, "rw-p"},
        Copy{"words 10-12 as JSON", "UTF-8", json, "rw-p"}}) {
    EXPECT_THAT(
        copies(held, copy.pattern, copy.encoding),
        ElementsAre(Pair(holder_pid, AllOf(Field(&test::MemoryLocation::address, copy.address),
                                           Field(&test::MemoryLocation::permissions, copy.permissions)))))
        << copy.pattern << " in " << copy.encoding << "\n"
        << held.describe();
  }
  // One for each row above. A stray copy under another pattern or encoding would pass those checks
  // and show only in this sum.
  EXPECT_EQ(held.total_hits(), 5) << held.describe();

  holder.send_line("wipe");
  // The answer must come before the second search, which could otherwise run while the copies
  // still stand.
  ASSERT_EQ(holder.read_line(), "wiped");
  const test::SearchReport wiped = test::search_memory(getpid(), PASSPHRASE, PHRASE);
  EXPECT_EQ(wiped.total_hits(), 0) << wiped.describe();
  // No hits would also be the result of never reading the holder, so it must be in the report with
  // some bytes searched.
  const test::ProcessHits* searched = wiped.process(holder_pid);
  ASSERT_NE(searched, nullptr) << wiped.describe();
  EXPECT_GT(searched->bytes_searched, 0) << wiped.describe();
}

TEST(MemorySearch, FailsTheTestForMemoryThatItCannotRead) {
  Holder holder({"--secret-memory"});
  if (holder.read_line() == "no secret memory") GTEST_SKIP() << "this kernel keeps no secret memory";

  test::SearchReport report;
  // The search itself fails the running test when memory stays unread. The macro catches that
  // failure and demands exactly one with this text, while `report` is still assigned.
  EXPECT_NONFATAL_FAILURE(report = test::search_memory(getpid(), PASSPHRASE, PHRASE), "could not be read");
  EXPECT_THAT(report.errors, ElementsAre(HasSubstr("secretmem"))) << report.describe();
}

TEST(MemorySearch, TellsOfAProcessThatHasEnded) {
  const pid_t ended = fork();
  // Leaves without running the exit handlers or flushing the output buffers that the fork copied
  // from the test program.
  if (ended == 0) _exit(0);
  const auto zombie = [&] {
    std::ifstream stat(fmt::format("/proc/{}/stat", ended));
    const std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The state letter follows the name in brackets, as in "123 (name) Z 1".
    return text.find(") Z ") != std::string::npos;
  };
  for (int waited = 0; !zombie() && waited < 10'000; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(zombie());

  const test::SearchReport report = test::search_memory(getpid(), PASSPHRASE, PHRASE);
  // Reaped only after the search: until then the ended child keeps its entry in /proc, without any
  // memory behind it.
  waitpid(ended, nullptr, 0);
  const test::ProcessHits* process = report.process(ended);
  ASSERT_NE(process, nullptr) << report.describe();
  EXPECT_TRUE(process->ended) << report.describe();
  EXPECT_TRUE(report.complete()) << report.describe();
}

}  // namespace
