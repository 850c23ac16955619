#include "wallet/text.h"

#include "platform/text.h"

namespace brimlet {
namespace {

bool is_control(char32_t character) { return character <= 0x1F || (character >= 0x7F && character <= 0x9F); }

}  // namespace

std::string display_text(std::string_view text) {
  const std::string valid = platform::utf8_lossy(text);
  std::string shown;
  for (std::string_view rest = valid; !rest.empty();) {
    const platform::Character character = platform::take_character(rest);
    if (!is_control(character.value)) {
      shown += character.bytes;
    } else if (platform::is_white_space(character.value)) {
      shown += ' ';
    }
  }
  return shown;
}

}  // namespace brimlet
