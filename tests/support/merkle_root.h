#pragma once

#include <vector>

#include "platform/crypto/hash.h"
#include "zcash/byte_io.h"
#include "zcash/txid.h"

namespace test {

/// What the header of a block holds of its transactions' ids.
inline platform::Bytes32 merkle_root(std::vector<zcash::TxId> level) {
  while (level.size() > 1) {
    if (level.size() % 2 == 1) level.push_back(level.back());
    for (std::size_t i = 0; i < level.size(); i += 2)
      level[i / 2] = {
          platform::double_sha256(zcash::ByteWriter().write(level[i].bytes, level[i + 1].bytes).bytes())};
    level.resize(level.size() / 2);
  }
  return level.at(0).bytes;
}

}  // namespace test
