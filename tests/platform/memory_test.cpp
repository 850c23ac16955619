#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace {

/// Resident kilobytes that no file backs, such as the heap's.
long resident_anonymous_kb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("RssAnon:")) return std::stol(line.substr(line.find(':') + 1));
  }
  return -1;
}

// As the heap stands when the blocks of a pass have been freed and a block that outlives them lies above:
// the C library trims only the end of a heap, which that one block holds.
TEST(GiveBackFreedPages, ReturnsTheFreedPagesInsideTheHeap) {
  constexpr std::size_t BLOCK = 1000;  // Small enough for the heap itself, however the C library is tuned.
  constexpr std::size_t BLOCKS = 32 * 1024;
  constexpr long FREED_KB = BLOCK * BLOCKS / 1024;
  std::vector<std::unique_ptr<char[]>> blocks(BLOCKS);
  for (auto& block : blocks) {
    block = std::make_unique<char[]>(BLOCK);
    std::memset(block.get(), 1, BLOCK);
  }
  const auto above = std::make_unique<char[]>(BLOCK);
  blocks.clear();

  const long before = resident_anonymous_kb();
  give_back_freed_pages();
  EXPECT_GT(before - resident_anonymous_kb(), FREED_KB * 3 / 4);
}

}  // namespace
}  // namespace platform
