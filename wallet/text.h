#pragma once

#include <string>
#include <string_view>

namespace brimlet {

/// Makes text from outside (a node's message, a memo) safe to show, log or store: a control character that is
/// white space becomes a space, and every other one is dropped. Bytes that are not UTF-8 become U+FFFD.
std::string display_text(std::string_view text);

}  // namespace brimlet
