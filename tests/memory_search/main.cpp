// Searches the memory of a process and all its descendants for a passphrase, the runs of three words of a
// recovery phrase, joined by spaces, as JSON strings, by commas or one a line, and each word as the check of
// the phrase picks it, and writes what it found as JSON. It is handed them masked and runs apart from the
// tests, so that they stand in plain text only in its own memory, which it leaves out.
//
//   memory-search --root PID [--passphrase HEX] [--phrase HEX]
#include <fmt/core.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "tests/memory_search/process.h"
#include "tests/support/masked.h"

namespace {

using nlohmann::json;
using test::memory::Mapping;
using test::memory::ProcessSearch;

std::string unmasked(const std::string& hex) {
  const std::optional<test::Masked> masked = test::Masked::from_hex(hex);
  if (!masked) throw std::invalid_argument("not masked text in hex: " + hex);
  std::string text;
  for (std::size_t index = 0; index < masked->size(); ++index) text += masked->at(index);
  return text;
}

json place(const ProcessSearch& search, std::uint64_t address) {
  const Mapping* mapping = search.mapping_at(address);
  return {{"address", address},
          {"permissions", mapping ? mapping->permissions : "?"},
          {"mapping", mapping ? mapping->path : "?"}};
}

json report_of(const ProcessSearch& search, const test::memory::Scanner& scanner, json& errors) {
  const std::string process = fmt::format("process {} ({})", search.pid, search.name);
  json found = json::array();
  for (std::size_t index = 0; index < search.found.size(); ++index) {
    if (search.found[index].count == 0) continue;
    json at = json::array();
    for (const std::uint64_t address : search.found[index].first) at.push_back(place(search, address));
    found.push_back({{"name", scanner.patterns()[index].name},
                     {"encoding", scanner.patterns()[index].encoding},
                     {"count", search.found[index].count},
                     {"at", at}});
  }
  json unread = json::array();
  for (const ProcessSearch::Unread& part : search.unread) {
    const Mapping* mapping = search.mapping_at(part.start);
    const bool expected = mapping && mapping->may_be_unreadable();
    json entry = place(search, part.start);
    entry.update({{"bytes", part.end - part.start}, {"reason", part.reason}, {"expected", expected}});
    if (!expected)
      errors.push_back(fmt::format("{}: {} bytes at {:#x} ({} {}) could not be read: {}", process,
                                   part.end - part.start, part.start, entry["permissions"].get<std::string>(),
                                   entry["mapping"].get<std::string>(), part.reason));
    unread.push_back(entry);
  }
  for (const std::string& error : search.errors) errors.push_back(fmt::format("{}: {}", process, error));
  return {{"pid", search.pid},     {"name", search.name}, {"bytes", search.bytes},
          {"ended", search.ended}, {"found", found},      {"unread", unread}};
}

json search(pid_t root, const test::memory::Scanner& scanner) {
  json processes = json::array();
  json errors = json::array();
  std::vector<ProcessSearch> searches;
  {
    const test::memory::Freeze freeze(root, getpid());
    for (const pid_t pid : freeze.processes()) searches.push_back(test::memory::search_process(pid, scanner));
    for (const std::string& problem : freeze.problems()) errors.push_back(problem);
  }
  if (searches.empty()) errors.push_back(fmt::format("there is no process {}", root));
  for (const ProcessSearch& searched : searches) processes.push_back(report_of(searched, scanner, errors));

  json patterns = json::array();
  for (const test::memory::Pattern& pattern : scanner.patterns())
    patterns.push_back({{"name", pattern.name}, {"encoding", pattern.encoding}});
  return {{"patterns", patterns}, {"processes", processes}, {"errors", errors}};
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::map<std::string, std::string> options;
    for (int index = 1; index + 1 < argc; index += 2) options[argv[index]] = argv[index + 1];
    if (argc % 2 == 0 || !options.contains("--root") ||
        options.size() != options.count("--root") + options.count("--passphrase") + options.count("--phrase"))
      throw std::invalid_argument("usage: memory-search --root PID [--passphrase HEX] [--phrase HEX]");
    const auto root = static_cast<pid_t>(std::stol(options["--root"]));
    const test::memory::Scanner scanner(
        test::memory::patterns_of(unmasked(options["--passphrase"]), unmasked(options["--phrase"])));
    // The tree stands still until the report is complete, and a parent that is among it reads the report only
    // once it goes on.
    std::cout << search(root, scanner).dump(2) << '\n';
    return std::cout.flush() ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "memory-search: " << error.what() << '\n';
    return 2;
  }
}
