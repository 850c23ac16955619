/*
 * Runs the memory-search program on a process tree and turns the JSON it prints into a
 * `SearchReport`. `search_memory` passes the masked texts on as hex, `run_search` starts the
 * program and collects its output, and `report_of` reads that output. A failure on the way becomes
 * an entry in `errors`, which makes the report incomplete and fails the running test.
 */
#include "tests/support/memory_search.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>

namespace test {
namespace {

using nlohmann::json;

/// What memory-search wrote, and a sentence on why when it failed.
std::pair<std::string, std::string> run_search(std::vector<std::string> command) {
  // These point into the strings of `command`, which is taken by value so that they are writable
  // and outlive the spawn. The list has to end with a null pointer.
  std::vector<char*> arguments;
  arguments.reserve(command.size() + 1);
  for (std::string& argument : command) arguments.push_back(argument.data());
  arguments.push_back(nullptr);

  int ends[2];
  // Close-on-exec keeps both ends out of other programs started meanwhile. The child's copy on its
  // standard output stays open, since `dup2` does not pass the flag on.
  if (pipe2(ends, O_CLOEXEC) != 0) return {"", "no pipe for memory-search"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  pid_t child = 0;
  // `posix_spawn` returns the error number, which is why `failure` and not `errno` is turned into
  // text below.
  const int failure = posix_spawn(&child, MEMORY_SEARCH, &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this process held the writing end open, `read` would never see the end of the output.
  close(ends[1]);
  std::string output;
  // Reads everything before waiting for the child. A child with more output than the pipe holds
  // would otherwise block and never exit.
  for (char buffer[65536]; failure == 0;) {
    const ssize_t got = read(ends[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    output.append(buffer, static_cast<std::size_t>(got));
  }
  close(ends[0]);
  if (failure != 0) return {"", fmt::format("cannot start {}: {}", MEMORY_SEARCH, std::strerror(failure))};

  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Comes first because the exit status means something only for a program that ended by itself.
  if (WIFSIGNALED(status)) return {"", fmt::format("memory-search was ended by signal {}", WTERMSIG(status))};
  if (WEXITSTATUS(status) != 0)
    return {"", fmt::format("memory-search failed with status {}", WEXITSTATUS(status))};
  return {output, ""};
}

MemoryLocation location_of(const json& place) {
  return {place.at("address").get<std::uint64_t>(), place.at("permissions"), place.at("mapping")};
}

// `at` throws a `json::exception` for a missing key. The half-filled report is then lost and the
// caller records the error instead.
SearchReport report_of(const json& output) {
  SearchReport report;
  for (const json& pattern : output.at("patterns"))
    report.patterns.push_back(fmt::format("{} in {}", pattern.at("name").get<std::string>(),
                                          pattern.at("encoding").get<std::string>()));
  for (const json& process : output.at("processes")) {
    ProcessHits& hits = report.processes.emplace_back();
    // Assigns the whole struct, so it has to come before the hits and unread ranges are added.
    hits = {.pid = process.at("pid"),
            .name = process.at("name"),
            .bytes_searched = process.at("bytes"),
            .ended = process.at("ended")};
    for (const json& found : process.at("found")) {
      PatternHits& pattern =
          hits.hits.emplace_back(found.at("name"), found.at("encoding"), found.at("count"));
      for (const json& place : found.at("at")) pattern.first.push_back(location_of(place));
    }
    for (const json& unread : process.at("unread"))
      hits.unread.push_back(
          {location_of(unread), unread.at("bytes"), unread.at("reason"), unread.at("expected")});
  }
  for (const json& error : output.at("errors")) report.errors.push_back(error);
  return report;
}

std::string mebibytes(std::uint64_t bytes) {
  // 1572864 bytes give "1.5 MiB".
  return fmt::format("{:.1f} MiB", static_cast<double>(bytes) / (1 << 20));
}

std::string place_of(const MemoryLocation& location) {
  return fmt::format("{:#x} ({} {})", location.address, location.permissions, location.mapping);
}

}  // namespace

std::size_t SearchReport::total_hits() const {
  std::size_t total = 0;
  // Adds up `count` and not the size of `first`, which lists only some of the places.
  for (const ProcessHits& process : processes)
    for (const PatternHits& pattern : process.hits) total += pattern.count;
  return total;
}

// Compares the name without its encoding: two hits of "words 4-6" in UTF-8 and one in UTF-16LE
// give 3.
std::size_t SearchReport::hits_of(std::string_view pattern) const {
  std::size_t total = 0;
  for (const ProcessHits& process : processes)
    for (const PatternHits& hits : process.hits)
      if (hits.pattern == pattern) total += hits.count;
  return total;
}

// The pointer leads into `processes` and is valid only while the report lives and that list is
// unchanged.
const ProcessHits* SearchReport::process(pid_t pid) const {
  for (const ProcessHits& process : processes)
    if (process.pid == pid) return &process;
  return nullptr;
}

std::string SearchReport::describe() const {
  std::uint64_t bytes = 0;
  for (const ProcessHits& process : processes) bytes += process.bytes_searched;
  std::string text = fmt::format("{} copies of {} patterns in {} of {} processes:\n", total_hits(),
                                 patterns.size(), mebibytes(bytes), processes.size());
  for (const ProcessHits& process : processes) {
    text += fmt::format("  process {} ({}): {} searched{}\n", process.pid, process.name,
                        mebibytes(process.bytes_searched), process.ended ? ", ended" : "");
    for (const PatternHits& pattern : process.hits) {
      text += fmt::format("    {} in {}: {} at", pattern.pattern, pattern.encoding, pattern.count);
      for (const MemoryLocation& location : pattern.first) text += " " + place_of(location);
      // The dots show that there are more copies than listed places, such as 12 copies with 3
      // places.
      text += pattern.count > pattern.first.size() ? " ...\n" : "\n";
    }
    for (const UnreadMemory& unread : process.unread)
      text += fmt::format("    unread{}: {} bytes at {}: {}\n", unread.expected ? " as expected" : "",
                          unread.bytes, place_of(unread.start), unread.reason);
  }
  for (const std::string& error : errors) text += "  incomplete: " + error + "\n";
  return text;
}

SearchReport search_memory(pid_t root, const Masked& passphrase, const Masked& phrase) {
  const auto [output, failure] = run_search({MEMORY_SEARCH, "--root", std::to_string(root), "--passphrase",
                                             passphrase.hex(), "--phrase", phrase.hex()});
  SearchReport report;
  if (failure.empty()) {
    try {
      report = report_of(json::parse(output));
    } catch (const json::exception& error) {
      report.errors.push_back(fmt::format("memory-search wrote what is not its report: {}", error.what()));
    }
  } else {
    report.errors.push_back(failure);
  }
  // `ADD_FAILURE` does not end the test, so the caller still gets what was found.
  if (!report.complete()) ADD_FAILURE() << "The memory search was not complete. " << report.describe();
  return report;
}

}  // namespace test
