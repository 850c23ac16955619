#pragma once

#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes.h"
#include "platform/panic.h"
#include "tests/support/results.h"

namespace fuzz {

using platform::bytes_of;
using platform::ByteView;
using platform::invariant;

using Seeds = std::vector<std::string>;

/// Each file in targets/ defines one, which takes that file's name.
struct Target {
  enum class Form : std::uint8_t { Bytes, JsonLines };

  /// `run` is given each input. Any exception that leaves it, a panic among them, is a finding.
  Target(Form input_form, Seeds (*make_seeds)(), void (*run_input)(std::string_view),
         std::source_location where = std::source_location::current());

  Form form;
  Seeds (*seeds)();
  void (*run)(std::string_view);
};

inline std::string string_of(ByteView bytes) { return std::string(platform::text_of(bytes)); }

/// Removes what stands before the first `separator`, or all of a text without one, and answers it.
inline std::string_view take_until(std::string_view& text, char separator) {
  const std::string_view taken = text.substr(0, text.find(separator));
  text.remove_prefix(std::min(text.size(), taken.size() + 1));
  return taken;
}

}  // namespace fuzz
