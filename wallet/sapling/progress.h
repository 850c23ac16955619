#pragma once

#include <atomic>
#include <cstdint>

namespace brimlet::sapling {

/// How far the block scan is. Written by the scan, and read by anyone without a lock.
struct ScanProgress {
  std::atomic<std::uint32_t> scanned = 0;
  std::atomic<std::uint32_t> target = 0;  ///< The node's tip.
};

}  // namespace brimlet::sapling
