/*
 * Rebuilds text one character at a time, leaving out or replacing control characters.
 */
#include "wallet/text.h"

#include "platform/text.h"

namespace brimlet {
namespace {

bool is_control(char32_t character) { return character <= 0x1F || (character >= 0x7F && character <= 0x9F); }

}  // namespace

std::string display_text(std::string_view text) {
  std::string shown;
  while (!text.empty()) {
    const platform::Character character = platform::take_character(text);
    if (!is_control(character.value)) {
      // A tab turns into a space and an escape character vanishes, so "a", tab, "b", escape is
      // shown as "a b".
      shown += character.utf8();
    } else if (platform::is_white_space(character.value)) {
      shown += ' ';
    }
  }
  return shown;
}

}  // namespace brimlet
