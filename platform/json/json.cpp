#include "platform/json/json.h"

namespace platform::json {

Read<std::optional<std::string_view>> find_member(std::string_view object, std::string_view name) {
  Reader reader(object);
  std::optional<std::string_view> found;
  if (!reader.at('{')) return found;
  TRY(reader.begin_object("a map"));
  while (const auto member_name = TRY(reader.next_name())) {
    const bool wanted = member_name == name;
    TRY(reader.colon());
    const std::string_view value = TRY(reader.skip());
    if (wanted) found = value;
  }
  TRY(reader.finish());
  return found;
}

}  // namespace platform::json
