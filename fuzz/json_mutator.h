// Changing bytes at random mostly yields text that is not JSON, and so tries nothing behind the reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// libFuzzer's own mutation of bytes.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

namespace fuzz {

/// Changes one value in one of the lines, each of which is some words and then JSON. Nothing when the line
/// that it picks is not.
std::optional<std::string> mutate_json_line(std::string_view lines, unsigned seed);

}  // namespace fuzz
