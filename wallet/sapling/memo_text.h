#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brimlet::sapling {

/// The text of a stored memo, fit to be shown; nothing when the memo is empty, of another kind or damaged.
std::optional<std::string> memo_text(std::string_view memo_hex);

}  // namespace brimlet::sapling
