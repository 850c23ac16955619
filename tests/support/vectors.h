// The published protocol vectors, read in place from the folder that BRIMLET_TEST_VECTORS names.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace test {

/// One value of a case: a text, a number, a list of values, or null.
struct VectorValue {
  std::optional<std::string> text;  ///< A number in decimal; nothing for a list or null.
  std::vector<VectorValue> items;

  /// The bytes that the text spells in hex.
  platform::Bytes bytes() const;
  std::uint64_t number() const { return std::stoull(text.value()); }

  template <std::size_t N>
  platform::ByteArray<N> array() const {
    return platform::to_array<N>(bytes()).value();
  }
};

/// The values of a case by their column names.
using VectorCase = std::map<std::string, VectorValue>;

/// The fixture of tests that need the vectors: without them they are skipped.
class VectorTest : public testing::Test {
 protected:
  void SetUp() override;

  /// The cases of a JSON file, of which there is at least one.
  static std::vector<VectorCase> cases(const std::string& file);
  /// The bytes of a file that is one hex text.
  static platform::Bytes hex_file(const std::string& file);
};

}  // namespace test
