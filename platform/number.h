#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <string_view>

namespace platform {

/// Digits and nothing else, after an optional "+". Nothing for a number that `Number` cannot hold.
template <std::unsigned_integral Number>
std::optional<Number> parse_unsigned(std::string_view text, int base = 10) {
  if (text.starts_with('+')) text.remove_prefix(1);
  Number number = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number, base);
  if (failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

}  // namespace platform
