/*
 * Picks one line of an input, parses the JSON at its end, changes one value at any depth and
 * splices the result back, leaving the other lines and the leading words as they were. The seed
 * decides the line, the value and the kind of change, but new string contents come from
 * libFuzzer's own mutation. A line that does not parse yields nothing, and the caller can fall
 * back to bytes.
 */
#include "fuzz/json_mutator.h"

#include <nlohmann/json.hpp>
#include <random>

#include "fuzz/target.h"
#include "platform/codec/hex.h"

namespace fuzz {
namespace {

using Json = nlohmann::json;
using Random = std::mt19937;

/// Copying and writing JSON recurse.
constexpr std::ptrdiff_t MOST_BRACKETS = 500;
constexpr std::size_t ROOM_TO_GROW = 64;

// An empty `items` would divide by zero, so callers check first or pass a list that has at least
// one element.
auto& any_of(auto& items, Random& random) { return items[random() % items.size()]; }

// The pointers lead into the document and hold only until it changes, which is why mutate makes a
// single change.
void collect(Json& value, std::vector<Json*>& values) {
  values.push_back(&value);
  if (value.is_structured())
    for (Json& item : value) collect(item, values);
}

platform::Bytes mutated_bytes(ByteView original) {
  platform::Bytes bytes(original.begin(), original.end());
  // A text of 10 bytes gets a buffer of 74, which is then cut to the length that the mutation
  // answers.
  bytes.resize(original.size() + ROOM_TO_GROW);
  bytes.resize(LLVMFuzzerMutate(bytes.data(), original.size(), bytes.size()));
  return bytes;
}

/// Hex stays hex.
std::string mutated_text(const std::string& text) {
  const auto spelled = text.empty() ? std::nullopt : platform::from_hex(text);
  return spelled ? platform::to_hex(mutated_bytes(*spelled)) : string_of(mutated_bytes(bytes_of(text)));
}

Json edge_value(Random& random) {
  static const Json EDGES = Json::parse(R"([null, true, false, "", [], {}, 0, 1, -1, 0.5, 65535, 2147483648,
      4294967294, 4294967295, 4294967296, 2100000000000000, 2100000000000001, 9223372036854775807,
      -9223372036854775808, 18446744073709551615])");
  return any_of(EDGES, random);
}

/// A change that keeps the value's kind.
void nudge(Json& value, Random& random) {
  if (value.is_string()) {
    value = mutated_text(value);
  } else if (value.is_number_integer()) {
    // Shifts by -2 to +2 in unsigned arithmetic, so 0 can wrap to 18446744073709551614.
    value = value.get<std::uint64_t>() + random() % 5 - 2;
  } else if (value.is_array() && !value.empty() && random() % 2 == 0) {
    value.push_back(Json(any_of(value, random)));
  } else if (value.is_structured() && !value.empty()) {
    value.erase(std::next(value.begin(), static_cast<std::ptrdiff_t>(random() % value.size())));
  } else {
    value = edge_value(random);
  }
}

void mutate(Json& document, Random& random) {
  std::vector<Json*> values;
  collect(document, values);
  Json& value = *any_of(values, random);
  switch (random() % 4) {
    case 0: value = edge_value(random); break;
    // The source may contain the target or lie within it, so it is copied before the old value
    // goes.
    case 1: value = Json(*any_of(values, random)); break;
    default: nudge(value, random);
  }
}

}  // namespace

std::optional<std::string> mutate_json_line(std::string_view lines, unsigned seed) {
  std::vector<std::string_view> candidates;
  for (std::string_view rest = lines; !rest.empty();) candidates.push_back(take_until(rest, '\n'));
  // Brackets inside strings count too, so the sum can overstate the nesting but not understate it.
  if (candidates.empty() || std::ranges::count(lines, '[') + std::ranges::count(lines, '{') > MOST_BRACKETS)
    return std::nullopt;

  Random random(seed);
  std::string_view text = any_of(candidates, random);
  text.remove_prefix(std::min(text.size(), text.find_first_of("{[\"")));
  Json document = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return std::nullopt;
  mutate(document, random);
  // Mutated strings may not be valid UTF-8, on which dump would throw without the replace handler.
  // `text` is a view into `lines`, so the pointers give its offset.
  return std::string(lines).replace(text.data() - lines.data(), text.size(),
                                    document.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace fuzz
