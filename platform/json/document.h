// JSON of no fixed shape, such as a node's answers. Nothing secret belongs in one: it is not wiped.
#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/result.h"

namespace platform::json {

using Document = nlohmann::json;

/// What the parser may read past the end of a text; one with this much room behind it is read in place.
inline constexpr std::size_t PARSER_PADDING = 64;

/// The white space that JSON allows between tokens.
constexpr bool is_blank(char character) {
  return character == ' ' || character == '\t' || character == '\n' || character == '\r';
}

/// Parses a text that may be large and hostile: its depth and its number of values are bounded. A member that
/// an object names twice is of no kind (`is_discarded`), so that neither of its values is taken for the
/// answer.
Result<Document> parse_document(std::string text);

}  // namespace platform::json
